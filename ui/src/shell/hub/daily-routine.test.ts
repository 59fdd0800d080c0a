import { type Mock, afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DATE_CHECK_MS, type RoutineClock, routineDay, startDailyRoutine } from './daily-routine';

const at = (iso: string) => Date.parse(iso);

describe('routine day', () => {
  it.each([
    ['2026-12-15T18:00:00Z', '2026-12-15T00:00:05Z', true],
    ['2026-12-16T00:00:04Z', '2026-12-15T23:00:00Z', true], // the day turns five seconds after midnight
    ['2026-12-16T00:00:05Z', '2026-12-15T23:00:00Z', false],
    ['2026-12-17T12:00:00Z', '2026-12-16T12:00:00Z', false],
  ])('%s is the same day as %s: %s', (a, b, same) => {
    expect(routineDay(at(a)) === routineDay(at(b))).toBe(same);
  });
});

describe('daily routine', () => {
  let tasks: { loginBonus: Mock<() => void>; cookie: Mock<() => void>; gift: Mock<() => void> };
  let intervals: number[];
  let clock: RoutineClock;
  let visibility: DocumentVisibilityState;

  beforeEach(() => {
    vi.useFakeTimers({ now: at('2026-12-15T23:59:00Z'), toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    tasks = { loginBonus: vi.fn(), cookie: vi.fn(), gift: vi.fn() };
    intervals = [];
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    const timeout: RoutineClock['setTimeout'] = (fn, ms) => {
      const t = setTimeout(fn, ms);
      return () => clearTimeout(t);
    };
    clock = {
      now: () => Date.now(),
      setTimeout: timeout,
      setInterval: (fn, ms) => {
        intervals.push(ms);
        const t = setInterval(fn, ms);
        return () => clearInterval(t);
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

  it('runs all three once a new UTC day has begun, seen on the short tick', () => {
    const stop = startDailyRoutine(tasks, clock);
    expect(intervals).toEqual([DATE_CHECK_MS]);
    vi.advanceTimersByTime(60_000); // 00:00:00, the day has not turned yet
    expect(counts()).toEqual([1, 1, 1]);
    vi.advanceTimersByTime(DATE_CHECK_MS); // 00:00:30
    expect(counts()).toEqual([2, 2, 2]);
    vi.advanceTimersByTime(86_400_000 - DATE_CHECK_MS);
    expect(counts()).toEqual([2, 2, 2]);
    vi.advanceTimersByTime(DATE_CHECK_MS);
    expect(counts()).toEqual([3, 3, 3]);
    stop();
  });

  it('after a suspend the wall clock decides: one run at the next tick or when the window regains focus', () => {
    const stop = startDailyRoutine(tasks, clock);
    vi.advanceTimersByTime(2000);
    // Asleep for two days: no timer ran meanwhile, the wall clock moved on.
    vi.setSystemTime(Date.now() + 2 * 86_400_000);
    window.dispatchEvent(new Event('focus'));
    expect(counts()).toEqual([2, 2, 2]);
    vi.advanceTimersByTime(DATE_CHECK_MS);
    expect(counts()).toEqual([2, 2, 2]);
    vi.setSystemTime(Date.now() + 86_400_000);
    vi.advanceTimersByTime(DATE_CHECK_MS);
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
    window.dispatchEvent(new Event('focus'));
    vi.advanceTimersByTime(2 * 86_400_000);
    expect(counts()).toEqual([1, 0, 0]);
  });
});
