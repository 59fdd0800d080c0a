import { createTimerTable, type TimerCommand, type TimerTick } from './timer-table';

/** What the page needs of the timer worker; tests hand in their own. */
export interface TimerWorker {
  postMessage(command: TimerCommand): void;
  onmessage: ((event: { data: unknown }) => void) | null;
}

function createBrowserWorker(): TimerWorker {
  return new Worker(new URL('./mining-timer.worker.ts', import.meta.url), { type: 'module' }) as unknown as TimerWorker;
}

/** Same table on the page's own timers: slower while hidden, but mining still ticks. */
function createInPageWorker(): TimerWorker {
  const fake: TimerWorker = {
    onmessage: null,
    postMessage(command) {
      handle(command);
    },
  };
  const handle = createTimerTable((tick: TimerTick) => fake.onmessage?.({ data: tick }), {
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
  });
  return fake;
}

function defaultFactory(): TimerWorker {
  if (typeof Worker === 'undefined') return createInPageWorker();
  try {
    return createBrowserWorker();
  } catch (err) {
    console.warn('[worker-timer] cannot start the timer worker, using page timers:', err);
    return createInPageWorker();
  }
}

const callbacks = new Map<string, () => void>();
let worker: TimerWorker | null = null;
let factory: () => TimerWorker = defaultFactory;

function onTick(event: { data: unknown }): void {
  const data = event.data as Partial<TimerTick> | null;
  const id = data && typeof data.id === 'string' ? data.id : null;
  if (id === null) return;
  callbacks.get(id)?.();
}

function ensureWorker(): TimerWorker {
  if (!worker) {
    // Created on first use and never ended: its timers outlive any one mining run.
    worker = factory();
    worker.onmessage = onTick;
  }
  return worker;
}

export function startWorkerTimer(id: string, intervalMs: number, callback: () => void): void {
  callbacks.set(id, callback);
  ensureWorker().postMessage({ type: 'start', id, interval: intervalMs });
}

export function stopWorkerTimer(id: string): void {
  callbacks.delete(id);
  worker?.postMessage({ type: 'stop', id });
}

/** Test seam: the next worker comes from `make`; the current one and every callback are forgotten. */
export function setTimerWorkerFactory(make: (() => TimerWorker) | null): void {
  factory = make ?? defaultFactory;
  worker = null;
  callbacks.clear();
}

/** Test seam: a worker run on the page's timers, so that fake timers drive it. */
export function inPageTimerWorker(): TimerWorker {
  return createInPageWorker();
}
