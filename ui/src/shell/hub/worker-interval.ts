import { startDeferredWorkerTimer, stopWorkerTimer } from '../../base';

let counter = 0;

/**
 * A repeating timer that moves to the session timer worker when the window hides: page timers slow
 * down badly while it is hidden, worker timers keep their pace. Returns the cancel function.
 */
export function setWorkerInterval(fn: () => void, ms: number): () => void {
  counter += 1;
  const id = `shell-interval-${counter}`;
  startDeferredWorkerTimer(id, Math.max(1, ms), fn);
  return () => stopWorkerTimer(id);
}
