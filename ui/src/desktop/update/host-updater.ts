import { getHost, invokeHost } from '../host';

/** Progress messages of `updater.install`, sent as host events. */
export const UPDATE_PROGRESS_EVENT = 'updater://progress';

export interface HostUpdate {
  available: boolean;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
}

export type HostUpdateProgress =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** The host's answer to a check: null when nothing newer is offered. */
export async function checkHostUpdate(): Promise<HostUpdate | null> {
  const answer = (await invokeHost('updater.check')) as HostUpdate | null;
  return answer && typeof answer === 'object' && answer.available ? answer : null;
}

/** Downloads, verifies and installs the offered update; progress arrives while it runs. */
export async function installHostUpdate(onProgress: (message: HostUpdateProgress) => void): Promise<void> {
  const host = getHost();
  let unlisten: (() => void) | null = null;
  try {
    unlisten = host ? await host.listen(UPDATE_PROGRESS_EVENT, (payload) => onProgress(payload as HostUpdateProgress)) : null;
  } catch {
    unlisten = null; // progress is a nicety; the install itself decides
  }
  try {
    await invokeHost('updater.install');
  } finally {
    unlisten?.();
  }
}

export async function restartHost(): Promise<void> {
  await invokeHost('process.restart');
}
