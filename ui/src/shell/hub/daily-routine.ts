/** Timers the routine needs; the shell hands in the hidden-window-proof ones, tests their fakes. */
export interface RoutineClock {
  now(): number;
  setTimeout(fn: () => void, ms: number): () => void;
  /** For the midnight timer, armed hours ahead: must keep time while the window is hidden. */
  setLongTimeout(fn: () => void, ms: number): () => void;
}

export interface DailyTasks {
  loginBonus(): void;
  cookie(): void;
  gift(): void;
}

export const START_DELAYS_MS = { loginBonus: 600, cookie: 800, gift: 1500 } as const;
const DAY_MS = 86_400_000;
const AFTER_MIDNIGHT_MS = 5_000;

/** Time from `now` to the next UTC midnight plus five seconds. */
export function msUntilNextRun(now: number): number {
  const nextMidnight = Math.floor(now / DAY_MS) * DAY_MS + DAY_MS;
  return nextMidnight + AFTER_MIDNIGHT_MS - now;
}

/**
 * Runs the three daily tasks shortly after start, at every UTC midnight plus five seconds and whenever
 * the document becomes visible. Returns the stop function.
 */
export function startDailyRoutine(tasks: DailyTasks, clock: RoutineClock, doc: Document = document): () => void {
  const cancels = new Set<() => void>();
  const later = (set: RoutineClock['setTimeout'], fn: () => void, ms: number) => {
    const cancel = set(() => {
      cancels.delete(cancel);
      fn();
    }, ms);
    cancels.add(cancel);
  };
  const runAll = () => {
    tasks.loginBonus();
    tasks.cookie();
    tasks.gift();
  };
  const armMidnight = () =>
    later(
      clock.setLongTimeout,
      () => {
        runAll();
        armMidnight();
      },
      msUntilNextRun(clock.now()),
    );

  later(clock.setTimeout, tasks.loginBonus, START_DELAYS_MS.loginBonus);
  later(clock.setTimeout, tasks.cookie, START_DELAYS_MS.cookie);
  later(clock.setTimeout, tasks.gift, START_DELAYS_MS.gift);
  armMidnight();

  const onVisibility = () => {
    if (doc.visibilityState === 'visible') runAll();
  };
  doc.addEventListener('visibilitychange', onVisibility);

  return () => {
    for (const cancel of cancels) cancel();
    cancels.clear();
    doc.removeEventListener('visibilitychange', onVisibility);
  };
}
