import { startWorkerTimer, stopWorkerTimer } from '../../base';

let counter = 0;

/**
 * A repeating timer on the session timer worker: page timers slow down badly while the window is
 * hidden, worker timers keep their pace. Returns the cancel function.
 */
export function setWorkerInterval(fn: () => void, ms: number): () => void {
  counter += 1;
  const id = `shell-interval-${counter}`;
  startWorkerTimer(id, Math.max(1, ms), fn);
  return () => stopWorkerTimer(id);
}
