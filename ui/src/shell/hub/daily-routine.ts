/** Timers the routine needs; the shell hands in the hidden-window-proof ones, tests their fakes. */
export interface RoutineClock {
  /** Wall time: after a suspend it has moved on, where a timer's own count has not. */
  now(): number;
  setTimeout(fn: () => void, ms: number): () => void;
  /** A repeating tick that keeps its pace while the window is hidden. */
  setInterval(fn: () => void, ms: number): () => void;
}

export interface DailyTasks {
  loginBonus(): void;
  cookie(): void;
  gift(): void;
}

export const START_DELAYS_MS = { loginBonus: 600, cookie: 800, gift: 1500 } as const;
export const DATE_CHECK_MS = 30_000;
const DAY_MS = 86_400_000;
const AFTER_MIDNIGHT_MS = 5_000;

/** The routine's day: the UTC date, turning five seconds after midnight. */
export function routineDay(now: number): number {
  return Math.floor((now - AFTER_MIDNIGHT_MS) / DAY_MS);
}

/**
 * Runs the three daily tasks shortly after start, once a new UTC day has begun (five seconds after
 * midnight) and whenever the document becomes visible. The day is read from the wall clock on a short
 * tick and whenever the window comes back: one timer armed a day ahead fired up to a day late after a
 * suspend, and a shown window waking from sleep reports no visibility change. Returns the stop function.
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
  let day = routineDay(clock.now());
  const checkDate = () => {
    const today = routineDay(clock.now());
    if (today === day) return;
    day = today;
    runAll();
  };

  later(clock.setTimeout, tasks.loginBonus, START_DELAYS_MS.loginBonus);
  later(clock.setTimeout, tasks.cookie, START_DELAYS_MS.cookie);
  later(clock.setTimeout, tasks.gift, START_DELAYS_MS.gift);
  cancels.add(clock.setInterval(checkDate, DATE_CHECK_MS));

  const onVisibility = () => {
    if (doc.visibilityState !== 'visible') return;
    day = routineDay(clock.now());
    runAll();
  };
  const win = doc.defaultView;
  doc.addEventListener('visibilitychange', onVisibility);
  win?.addEventListener('focus', checkDate);
  win?.addEventListener('pageshow', checkDate);

  return () => {
    for (const cancel of cancels) cancel();
    cancels.clear();
    doc.removeEventListener('visibilitychange', onVisibility);
    win?.removeEventListener('focus', checkDate);
    win?.removeEventListener('pageshow', checkDate);
  };
}
