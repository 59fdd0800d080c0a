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
  stopPageTimer(id);
  timers.delete(id);
  worker?.postMessage({ type: 'stop', id });
}

// Timers that only need the worker once the window hides. The worker is a script context of its own
// (about 2 MiB in a web view); a window that stays shown, or mines nothing, never needs it for them.
const pageTimers = new Map<string, { intervalMs: number; callback: () => void; handle: ReturnType<typeof setInterval> }>();
let watchingVisibility = false;

const pageHidden = (): boolean => typeof document !== 'undefined' && document.visibilityState === 'hidden';

function stopPageTimer(id: string): void {
  const timer = pageTimers.get(id);
  if (!timer) return;
  clearInterval(timer.handle);
  pageTimers.delete(id);
}

function movePageTimersToWorker(): void {
  if (!pageHidden()) return;
  for (const [id, timer] of [...pageTimers]) {
    stopPageTimer(id);
    startWorkerTimer(id, timer.intervalMs, timer.callback);
  }
}

/**
 * Like `startWorkerTimer`, but while the window is shown and no worker runs yet the timer runs on the
 * page; it moves to the worker when the window hides (restarting its interval then).
 */
export function startDeferredWorkerTimer(id: string, intervalMs: number, callback: () => void): void {
  stopPageTimer(id);
  if (worker || pageHidden() || typeof document === 'undefined') {
    startWorkerTimer(id, intervalMs, callback);
    return;
  }
  stopWorkerTimer(id);
  pageTimers.set(id, { intervalMs, callback, handle: setInterval(callback, intervalMs) });
  if (!watchingVisibility) {
    watchingVisibility = true;
    // A page being left turns hidden too, and a worker started then fails its load ("access control
    // checks" in WebKit); one task later a left page runs nothing, while a hidden window still moves.
    document.addEventListener('visibilitychange', () => {
      if (pageHidden()) setTimeout(movePageTimersToWorker, 0);
    });
  }
}

/** Test seam: the next worker comes from `make`; the current one and every callback are forgotten. */
export function setTimerWorkerFactory(make: (() => TimerWorker) | null): void {
  for (const id of [...pageTimers.keys()]) stopPageTimer(id);
  factory = make ?? defaultFactory;
  worker = null;
  timers.clear();
}

/** Test seam: a worker run on the page's timers, so that fake timers drive it. */
export function inPageTimerWorker(): TimerWorker {
  return createInPageWorker();
}
