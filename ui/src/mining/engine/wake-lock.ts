import { ws } from './working-state';

let requesting = false;

/** Keeps the screen on while mining, where the browser offers it; a refusal changes nothing. */
export async function acquireWakeLock(): Promise<void> {
  if (ws.wakeLock || requesting) return;
  const api = typeof navigator !== 'undefined' ? navigator.wakeLock : undefined;
  if (!api) return;
  requesting = true;
  try {
    const sentinel = await api.request('screen');
    ws.wakeLock = sentinel;
    console.log('[Mining] WakeLock acquired — screen will stay on');
    sentinel.addEventListener('release', () => {
      // Our own release forgets the sentinel first, so only a release by the system lands here.
      if (ws.wakeLock !== sentinel) return;
      console.log('[Mining] WakeLock released by system');
      ws.wakeLock = null;
    });
  } catch (err) {
    console.warn('[Mining] WakeLock request failed:', err);
  } finally {
    requesting = false;
  }
}

export function releaseWakeLock(): void {
  const sentinel = ws.wakeLock;
  if (!sentinel) return;
  ws.wakeLock = null;
  sentinel.release().catch(() => {});
  console.log('[Mining] WakeLock released by app');
}
