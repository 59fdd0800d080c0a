// Where the page asks the engine for its move: in a worker, so frames keep flowing while it thinks, or on
// the page's own thread when no worker starts (then the page stops for as long as the search runs).
import { chooseMove } from './engine.js';

export const WORKER = 'worker';
export const MAIN_THREAD = 'main thread';

/** @param {{ useWorker?: boolean, onPath?: (path: string) => void }} [options] */
export function createThinker({ useWorker = true, onPath = () => {} } = {}) {
  let worker = null;
  let lastId = 0;
  const waiting = new Map(); // id → { request, resolve }

  // A frame later, so that the page draws "thinking" before it stops.
  const onThisThread = ({ pos, strength, options }) =>
    new Promise((resolve) => setTimeout(() => resolve(chooseMove(pos, strength, options)), 0));

  function fallBack() {
    worker?.terminate();
    worker = null;
    onPath(MAIN_THREAD);
    for (const { request, resolve } of waiting.values()) onThisThread(request).then(resolve);
    waiting.clear();
  }

  if (useWorker && typeof Worker === 'function') {
    try {
      worker = new Worker(new URL('./engine-worker.js', import.meta.url), { type: 'module' });
      worker.onmessage = ({ data: { id, result } }) => {
        waiting.get(id)?.resolve(result);
        waiting.delete(id);
      };
      // A worker that cannot load its script (or module workers unsupported) reports here.
      worker.onerror = (event) => {
        event.preventDefault();
        fallBack();
      };
    } catch {
      worker = null;
    }
  }
  onPath(worker ? WORKER : MAIN_THREAD);

  return {
    get path() {
      return worker ? WORKER : MAIN_THREAD;
    },
    /** The engine's answer ({ move, … } or null), as chooseMove gives it. */
    think(pos, strength, options = {}) {
      const request = { pos, strength, options };
      if (!worker) return onThisThread(request);
      return new Promise((resolve) => {
        lastId += 1;
        waiting.set(lastId, { request, resolve });
        worker.postMessage({ id: lastId, ...request });
      });
    },
  };
}
