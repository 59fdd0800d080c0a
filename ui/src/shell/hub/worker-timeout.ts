import { startWorkerTimer, stopWorkerTimer } from '../../base';

let counter = 0;

/**
 * A one-shot timer on the session timer worker: page timers armed hours ahead drift badly while the
 * window is hidden, worker timers keep their time. Returns the cancel function.
 */
export function setWorkerTimeout(fn: () => void, ms: number): () => void {
  counter += 1;
  const id = `shell-timeout-${counter}`;
  startWorkerTimer(id, Math.max(1, ms), () => {
    stopWorkerTimer(id);
    fn();
  });
  return () => stopWorkerTimer(id);
}
