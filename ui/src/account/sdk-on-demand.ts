import type { QuillSdk } from './sdk-loader';

// The SDK loader and the socket layer it installs are first needed by a network step, never by the
// first screen: they load with that step.

export async function loadQuillSdk(): Promise<QuillSdk> {
  return (await import('./sdk-loader')).loadQuillSdk();
}

/** Reconnects the SDK's sockets; there are none before the SDK has loaded the socket layer. */
export function forceReconnectAllWs(): void {
  void import('./resilient-ws').then((sockets) => sockets.forceReconnectAllWs());
}
