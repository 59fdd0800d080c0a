/** Messages from the page to the session timer worker. */
export type TimerCommand =
  | { type: 'start'; id: string; interval: number }
  | { type: 'stop'; id: string }
  | { type: 'stopAll' };

/** One elapse of the timer `id`. */
export interface TimerTick {
  id: string;
}

export interface IntervalClock {
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

/**
 * The named interval timers the worker runs; kept apart from the worker's entry so that the page can
 * run the same table itself where no worker can be made.
 */
export function createTimerTable(post: (tick: TimerTick) => void, clock: IntervalClock): (command: unknown) => void {
  const timers = new Map<string, unknown>();

  const clear = (id: string) => {
    if (!timers.has(id)) return;
    clock.clearInterval(timers.get(id));
    timers.delete(id);
  };

  return (command) => {
    if (!command || typeof command !== 'object') return;
    const msg = command as Partial<{ type: unknown; id: unknown; interval: unknown }>;
    if (msg.type === 'start') {
      const id = typeof msg.id === 'string' ? msg.id : '';
      const interval = typeof msg.interval === 'number' ? msg.interval : 0;
      if (!id || !interval || !(interval > 0)) return;
      clear(id);
      timers.set(id, clock.setInterval(() => post({ id }), interval));
    } else if (msg.type === 'stop') {
      if (typeof msg.id === 'string') clear(msg.id);
    } else if (msg.type === 'stopAll') {
      for (const id of [...timers.keys()]) clear(id);
    }
  };
}
