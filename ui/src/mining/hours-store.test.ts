import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiService, type HoursBalance } from './api-service';
import { formatHoursLong, formatHoursShort } from './hours-format';
import { HOURS_DEPLETED_EVENT, resetHoursRuntime, useHoursStore } from './hours-store';

const answer = (balance: number, extra: Partial<HoursBalance> = {}): HoursBalance => ({
  balance,
  totalEarned: 10,
  earnedToday: 1,
  dailyRemaining: 47,
  dailyCapResetAt: 0,
  isWhitelisted: false,
  ...extra,
});

const hours = () => useHoursStore.getState();
let depleted: string[];
const onDepleted = (e: Event) => depleted.push((e as CustomEvent<{ wallet: string }>).detail.wallet);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-01T10:00:00Z'));
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  resetHoursRuntime();
  depleted = [];
  window.addEventListener(HOURS_DEPLETED_EVENT, onDepleted);
});
afterEach(() => {
  window.removeEventListener(HOURS_DEPLETED_EVENT, onDepleted);
  resetHoursRuntime();
  vi.useRealTimers();
});

describe('fetchBalance', () => {
  it('shares one in-flight fetch and skips a third within 5 s of a success', async () => {
    const fetchHours = vi.spyOn(apiService, 'fetchHours').mockResolvedValue(answer(3.5));
    await Promise.all([hours().fetchBalance('demo', '0:a'), hours().fetchBalance('demo', '0:a')]);
    expect(fetchHours).toHaveBeenCalledTimes(1);
    expect(hours()).toMatchObject({ balance: 3.5, isLoadingBalance: false, lastSyncAt: Date.now() });
    vi.advanceTimersByTime(4999);
    await hours().fetchBalance('demo', '0:a');
    expect(fetchHours).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    await hours().fetchBalance('demo', '0:a');
    expect(fetchHours).toHaveBeenCalledTimes(2);
  });

  it('fetches afresh for another wallet even within 5 s', async () => {
    const fetchHours = vi.spyOn(apiService, 'fetchHours').mockResolvedValueOnce(answer(3)).mockResolvedValueOnce(answer(7));
    await hours().fetchBalance('demo', '0:a');
    await hours().fetchBalance('alice', '0:b');
    expect(fetchHours).toHaveBeenCalledTimes(2);
    expect(hours().balance).toBe(7);
  });

  it('retries after 3, 5, 8 and 10 s, then keeps the stored balance and retries in the background', async () => {
    useHoursStore.setState({ balance: 2 });
    const fetchHours = vi.spyOn(apiService, 'fetchHours').mockRejectedValue(new Error('API error 500 at x'));
    const done = hours().fetchBalance('demo');
    for (const wait of [3000, 5000, 8000, 10000]) {
      await vi.advanceTimersByTimeAsync(wait - 1);
      const before = fetchHours.mock.calls.length;
      await vi.advanceTimersByTimeAsync(1);
      expect(fetchHours.mock.calls.length).toBe(before + 1);
    }
    await done;
    expect(fetchHours).toHaveBeenCalledTimes(5);
    expect(hours()).toMatchObject({ balance: 2, isLoadingBalance: false });
    fetchHours.mockResolvedValue(answer(4));
    await vi.advanceTimersByTimeAsync(30000);
    expect(fetchHours).toHaveBeenCalledTimes(6);
    expect(hours().balance).toBe(4);
  });

  it('switches straight to background retries on rate limiting and makes at most 10 of them', async () => {
    const fetchHours = vi.spyOn(apiService, 'fetchHours').mockRejectedValue(new Error('Too Many Requests'));
    await hours().fetchBalance('demo');
    expect(fetchHours).toHaveBeenCalledTimes(1);
    expect(hours().isLoadingBalance).toBe(false);
    for (let i = 0; i < 12; i += 1) await vi.advanceTimersByTimeAsync(30000);
    expect(fetchHours).toHaveBeenCalledTimes(11);
    expect(console.warn).toHaveBeenCalledWith('[useHoursStore] bg retry limit reached, giving up');
  });
});

describe('mining start, countdown and stop', () => {
  it.each([
    ['balance 0 refuses and starts no countdown', 0, 5, false, 5],
    ['balance −1 counts down from the local balance', -1, 5, true, 5 - 1 / 60],
    ['a given balance replaces the local one', 2, 5, true, 2 - 1 / 60],
  ])('%s', async (_name, serverBalance, local, started, afterMinute) => {
    useHoursStore.setState({ balance: local, isLoadingBalance: false });
    vi.spyOn(apiService, 'miningStart').mockResolvedValue({ ok: true, isWhitelisted: false, balance: serverBalance });
    expect(await hours().onMiningStart('demo', '0:a')).toBe(started);
    expect(hours().isMiningActive).toBe(started);
    await vi.advanceTimersByTimeAsync(60000);
    expect(hours().balance).toBeCloseTo(afterMinute, 9);
  });

  it('with 0.01 h left, the first tick empties the balance and dispatches hours:depleted', async () => {
    useHoursStore.setState({ balance: 0.01 });
    vi.spyOn(apiService, 'miningStart').mockResolvedValue({ ok: true, isWhitelisted: false, balance: -1 });
    await hours().onMiningStart('demo', '0:a');
    await vi.advanceTimersByTimeAsync(60000);
    expect(hours()).toMatchObject({ balance: 0, isMiningActive: false });
    expect(depleted).toEqual(['demo']);
    expect(hours().canMine()).toBe(true); // first fetch not finished yet
    useHoursStore.setState({ isLoadingBalance: false });
    expect(hours().canMine()).toBe(false);
  });

  it('an exact hour runs out on the 60th minute, not later', async () => {
    useHoursStore.setState({ balance: 1 });
    vi.spyOn(apiService, 'miningStart').mockResolvedValue({ ok: true, isWhitelisted: false, balance: -1 });
    vi.spyOn(apiService, 'miningStop').mockResolvedValue({ balance: -1 });
    await hours().onMiningStart('demo', '0:a');
    await vi.advanceTimersByTimeAsync(59 * 60000);
    expect(depleted).toEqual([]);
    await vi.advanceTimersByTimeAsync(60000);
    expect(depleted).toEqual(['demo']);
  });

  it('reports to the server every fifth minute and stops when it says 0', async () => {
    useHoursStore.setState({ balance: 5 });
    const start = vi.spyOn(apiService, 'miningStart').mockResolvedValue({ ok: true, isWhitelisted: false, balance: -1 });
    const stop = vi.spyOn(apiService, 'miningStop').mockResolvedValueOnce({ balance: 4.5 }).mockResolvedValueOnce({ balance: 0 });
    await hours().onMiningStart('demo', '0:a');
    await vi.advanceTimersByTimeAsync(4 * 60000);
    expect(stop).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(60000);
    expect(stop).toHaveBeenCalledWith('demo', '0:a');
    expect(hours().balance).toBe(4.5);
    expect(start).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(5 * 60000);
    expect(hours().isMiningActive).toBe(false);
    expect(depleted).toEqual(['demo']);
  });

  it('whitelisted wallets never count down nor report start or stop', async () => {
    useHoursStore.setState({ balance: 0, isWhitelisted: true, isLoadingBalance: false });
    const start = vi.spyOn(apiService, 'miningStart');
    const stop = vi.spyOn(apiService, 'miningStop');
    expect(await hours().onMiningStart('demo', '0:a')).toBe(true);
    await vi.advanceTimersByTimeAsync(10 * 60000);
    await hours().onMiningStop('demo', '0:a');
    expect(start).not.toHaveBeenCalled();
    expect(stop).not.toHaveBeenCalled();
    expect(hours().balance).toBe(0);
    expect(hours().canMine()).toBe(true);
    expect(formatHoursShort(hours().balance, true)).toBe('∞');
  });

  it('onMiningStop stops the countdown and takes the server balance; a failure keeps the local one', async () => {
    useHoursStore.setState({ balance: 3 });
    vi.spyOn(apiService, 'miningStart').mockResolvedValue({ ok: true, isWhitelisted: false, balance: -1 });
    const stop = vi.spyOn(apiService, 'miningStop').mockResolvedValueOnce({ balance: 2.75 }).mockRejectedValueOnce(new Error('offline'));
    await hours().onMiningStart('demo', '0:a');
    await hours().onMiningStop('demo', '0:a');
    expect(hours()).toMatchObject({ balance: 2.75, isMiningActive: false, lastSyncAt: Date.now() });
    await vi.advanceTimersByTimeAsync(10 * 60000);
    expect(hours().balance).toBe(2.75);
    await hours().onMiningStop('demo', '0:a');
    expect(hours().balance).toBe(2.75);
    expect(stop).toHaveBeenCalledTimes(2);
  });
});

describe('earn', () => {
  it('adds what the server granted and records it', async () => {
    useHoursStore.setState({ balance: 1, totalEarned: 5, earnedToday: 0.5 });
    vi.spyOn(apiService, 'earnHours').mockResolvedValueOnce({ earned: 2, dailyRemaining: 40 }).mockResolvedValueOnce({ earned: 0, dailyRemaining: 0 });
    expect(await hours().earn('demo', 2, 'game', '0:a')).toBe(2);
    expect(hours()).toMatchObject({ balance: 3, totalEarned: 7, earnedToday: 2.5, dailyRemaining: 40 });
    expect(await hours().earn('demo', 2, 'game', '0:a')).toBe(0);
    expect(hours()).toMatchObject({ balance: 3, dailyRemaining: 40 });
  });
});

describe('display forms', () => {
  it.each([
    [1.5, false, '1.5h', '1.50 hours'],
    [0.25, false, '15m', '15 minutes'],
    [0.5, false, '30m', '30 minutes'],
    [0, false, '0h', '0 hours'],
    [12, true, '∞', '∞ whitelisted'],
  ])('%s h (whitelisted %s) → %s / %s', (h, wl, short, long) => {
    expect(formatHoursShort(h, wl)).toBe(short);
    expect(formatHoursLong(h, wl)).toBe(long);
  });

  it('uses the units it is given', () => {
    expect(formatHoursShort(0.5, false, { hours: 'ч', minutes: 'мин' })).toBe('30мин');
    expect(formatHoursShort(2, false, { hours: 'ч', minutes: 'мин' })).toBe('2.0ч');
  });
});

describe('persistence', () => {
  it('stores the balance fields under mining-app-hours-v1 with leaderboardPeriod "all"', () => {
    useHoursStore.setState({ balance: 1.25 });
    const stored = JSON.parse(localStorage.getItem('mining-app-hours-v1') ?? '{}');
    expect(stored).toEqual({
      state: { balance: 1.25, totalEarned: 0, earnedToday: 0, dailyRemaining: 48, leaderboardPeriod: 'all' },
      version: 0,
    });
  });
});
