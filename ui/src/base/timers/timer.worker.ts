// Session timer worker: timers here keep their rate while the window is hidden, unlike page timers.
import { createTimerTable, type TimerTick } from './timer-table';

interface WorkerScope {
  onmessage: ((event: MessageEvent) => void) | null;
  postMessage(message: TimerTick): void;
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

const scope = globalThis as unknown as WorkerScope;
const handle = createTimerTable((tick) => scope.postMessage(tick), {
  setInterval: (fn, ms) => scope.setInterval(fn, ms),
  clearInterval: (h) => scope.clearInterval(h),
});
scope.onmessage = (event) => handle(event.data);
