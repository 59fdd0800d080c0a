import { createTimerTable, type TimerCommand, type TimerTick } from './timer-table';

/** What the page needs of the timer worker; tests hand in their own. */
export interface TimerWorker {
  postMessage(command: TimerCommand): void;
  onmessage: ((event: { data: unknown }) => void) | null;
  /** Fires when the worker script cannot be loaded (or dies); the page then runs the timers itself. */
  onerror?: ((event: unknown) => void) | null;
  terminate?(): void;
}

function createBrowserWorker(): TimerWorker {
  return new Worker(new URL('./timer.worker.ts', import.meta.url), { type: 'module' }) as unknown as TimerWorker;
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

interface RunningTimer {
  intervalMs: number;
  callback: () => void;
}

const timers = new Map<string, RunningTimer>();
let worker: TimerWorker | null = null;
let factory: () => TimerWorker = defaultFactory;

function onTick(event: { data: unknown }): void {
  const data = event.data as Partial<TimerTick> | null;
  const id = data && typeof data.id === 'string' ? data.id : null;
  if (id === null) return;
  timers.get(id)?.callback();
}

function attach(next: TimerWorker): TimerWorker {
  worker = next;
  next.onmessage = onTick;
  next.onerror = () => fallBackToPageTimers(next);
  return next;
}

// A worker whose script failed to load never ticks: without this every engine wait stops silently.
function fallBackToPageTimers(failed: TimerWorker): void {
  if (worker !== failed) return;
  console.warn('[worker-timer] the timer worker failed to load, using page timers');
  failed.onmessage = null;
  failed.onerror = null;
  try {
    failed.terminate?.();
  } catch {
    // already gone
  }
  const replacement = attach(createInPageWorker());
  for (const [id, timer] of timers) replacement.postMessage({ type: 'start', id, interval: timer.intervalMs });
}

function ensureWorker(): TimerWorker {
  // Created on first use and never ended: its timers outlive any one mining run.
  return worker ?? attach(factory());
}

export function startWorkerTimer(id: string, intervalMs: number, callback: () => void): void {
  timers.set(id, { intervalMs, callback });
  ensureWorker().postMessage({ type: 'start', id, interval: intervalMs });
}

export function stopWorkerTimer(id: string): void {
  timers.delete(id);
  worker?.postMessage({ type: 'stop', id });
}

/** Test seam: the next worker comes from `make`; the current one and every callback are forgotten. */
export function setTimerWorkerFactory(make: (() => TimerWorker) | null): void {
  factory = make ?? defaultFactory;
  worker = null;
  timers.clear();
}

/** Test seam: a worker run on the page's timers, so that fake timers drive it. */
export function inPageTimerWorker(): TimerWorker {
  return createInPageWorker();
}
