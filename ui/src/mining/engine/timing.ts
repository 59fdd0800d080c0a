import { startWorkerTimer, stopWorkerTimer } from '../../base/timers/worker-timer';

// Every wait of the engine runs on the session timer worker. A hidden window throttles page timers
// (WebKitGTK: a 1 s interval fires every 2 s, short timeouts once a second; Chromium: once a minute
// after five minutes), which would stretch the 1 s next-start polls, the tap jitter and the retry
// delays far enough to lose a good part of every epoch. Worker timers keep their rate.

let seq = 0;

export function now(): number {
  return Date.now();
}

/** Runs `fn` once after `ms`; the returned function cancels it. */
export function after(ms: number, fn: () => void): () => void {
  seq += 1;
  const id = `once-${seq}`;
  // The worker ignores a zero interval; 1 ms is its "next turn".
  startWorkerTimer(id, Math.max(1, Math.round(ms)), () => {
    stopWorkerTimer(id);
    fn();
  });
  return () => stopWorkerTimer(id);
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => {
    after(ms, resolve);
  });
}

/** The next turn of the event loop, without a page timer. */
export function nextTurn(fn: () => void): void {
  after(0, fn);
}
