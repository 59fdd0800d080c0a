import { type Mock, afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type RoutineClock, msUntilNextRun, startDailyRoutine } from './daily-routine';

const at = (iso: string) => Date.parse(iso);

describe('next run', () => {
  it.each([
    ['2026-12-15T18:00:00Z', 6 * 3600_000 + 5000],
    ['2026-12-15T23:59:59Z', 1000 + 5000],
    // Just after midnight the next run is the following midnight.
    ['2026-12-16T00:00:02Z', 86_400_000 + 3000],
    ['2026-12-16T00:00:05Z', 86_400_000],
  ])('from %s', (now, expected) => {
    expect(msUntilNextRun(at(now))).toBe(expected);
  });
});

describe('daily routine', () => {
  let tasks: { loginBonus: Mock<() => void>; cookie: Mock<() => void>; gift: Mock<() => void> };
  let longTimers: number[];
  let clock: RoutineClock;
  let visibility: DocumentVisibilityState;

  beforeEach(() => {
    vi.useFakeTimers({ now: at('2026-12-15T23:59:00Z'), toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    tasks = { loginBonus: vi.fn(), cookie: vi.fn(), gift: vi.fn() };
    longTimers = [];
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    const timeout: RoutineClock['setTimeout'] = (fn, ms) => {
      const t = setTimeout(fn, ms);
      return () => clearTimeout(t);
    };
    clock = {
      now: () => Date.now(),
      setTimeout: timeout,
      setLongTimeout: (fn, ms) => {
        longTimers.push(ms);
        return timeout(fn, ms);
      },
    };
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const counts = () => [tasks.loginBonus.mock.calls.length, tasks.cookie.mock.calls.length, tasks.gift.mock.calls.length];

  it('runs login bonus, cookie and gift at 600, 800 and 1500 ms', () => {
    const stop = startDailyRoutine(tasks, clock);
    vi.advanceTimersByTime(599);
    expect(counts()).toEqual([0, 0, 0]);
    vi.advanceTimersByTime(1);
    expect(counts()).toEqual([1, 0, 0]);
    vi.advanceTimersByTime(200);
    expect(counts()).toEqual([1, 1, 0]);
    vi.advanceTimersByTime(700);
    expect(counts()).toEqual([1, 1, 1]);
    stop();
  });

  it('runs all three at every UTC midnight plus five seconds, on the long timer', () => {
    const stop = startDailyRoutine(tasks, clock);
    expect(longTimers).toEqual([65_000]);
    vi.advanceTimersByTime(64_999);
    expect(counts()).toEqual([1, 1, 1]);
    vi.advanceTimersByTime(1);
    expect(counts()).toEqual([2, 2, 2]);
    expect(longTimers).toEqual([65_000, 86_400_000]);
    vi.advanceTimersByTime(86_400_000);
    expect(counts()).toEqual([3, 3, 3]);
    stop();
  });

  it('runs all three at once when the document becomes visible, and not when it hides', () => {
    const stop = startDailyRoutine(tasks, clock);
    vi.advanceTimersByTime(2000);
    visibility = 'hidden';
    document.dispatchEvent(new Event('visibilitychange'));
    expect(counts()).toEqual([1, 1, 1]);
    visibility = 'visible';
    document.dispatchEvent(new Event('visibilitychange'));
    expect(counts()).toEqual([2, 2, 2]);
    stop();
  });

  it('cancels every pending timer and the visibility listener when stopped', () => {
    const stop = startDailyRoutine(tasks, clock);
    vi.advanceTimersByTime(700);
    stop();
    document.dispatchEvent(new Event('visibilitychange'));
    vi.advanceTimersByTime(2 * 86_400_000);
    expect(counts()).toEqual([1, 0, 0]);
  });
});
