/** The object the desktop host injects into the top frame at document start. */
export interface TapquarryHost {
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
}

declare global {
  interface Window {
    __TAPQUARRY_HOST__?: TapquarryHost;
  }
}

/** Origin under which the host serves the packaged UI. */
export const HOST_ORIGIN = 'tapquarry://app';

export function getHost(): TapquarryHost | null {
  if (typeof window === 'undefined') return null;
  const host = window.__TAPQUARRY_HOST__;
  return host && typeof host.invoke === 'function' ? host : null;
}

export function isDesktopHost(): boolean {
  return getHost() !== null;
}

/** Calls a host command; rejects outside the host so callers can treat it like any failed call. */
export function invokeHost(command: string, args?: object): Promise<unknown> {
  const host = getHost();
  if (!host) return Promise.reject(new Error('desktop host not available'));
  try {
    return args === undefined ? host.invoke(command) : host.invoke(command, args);
  } catch (err) {
    return Promise.reject(err);
  }
}
