import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../account';
import { affirmationOfTheDay, AFFIRMATIONS, dayOfYear } from './affirmations';
import { fireBursts } from '../confetti-bursts';
import { COOKIE_BURSTS } from './celebration';
import { FortuneCookieModal } from './fortune-cookie-modal';
import { LS_FORTUNE_COOKIE_SHOWN, useFortuneCookieStore } from './fortune-cookie-store';
import { useHoursStore } from '../../mining';

vi.mock('canvas-confetti', () => ({ default: vi.fn() }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
const store = () => useFortuneCookieStore.getState();

beforeEach(() => {
  localStorage.clear();
  useFortuneCookieStore.getState().reset();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('fortune cookie store', () => {
  it('is due again just after midnight UTC, minutes after the last claim', async () => {
    vi.useFakeTimers({ now: Date.parse('2026-12-15T23:58:00Z'), toFake: ['Date'] });
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(json({ alreadyClaimed: false, newStreak: 2, earned: 2 }));
    expect(store().shouldShow()).toBe(true);
    await store().claim('alice');
    expect(localStorage.getItem(LS_FORTUNE_COOKIE_SHOWN)).toBe('2026-12-15');
    expect(store().shouldShow()).toBe(false);
    vi.setSystemTime(Date.parse('2026-12-16T00:03:00Z'));
    expect(store().shouldShow()).toBe(true);
  });

  it('marks the day before sending and posts the wallet', async () => {
    let markerWhileSending: string | null = null;
    const fetch = vi.spyOn(globalThis, 'fetch').mockImplementation(async () => {
      markerWhileSending = localStorage.getItem(LS_FORTUNE_COOKIE_SHOWN);
      expect(store()).toMatchObject({ visible: true, loading: true });
      return json({ alreadyClaimed: true, newStreak: 4, earned: 0 }, 409);
    });
    await store().claim('alice');
    expect(markerWhileSending).toBe(new Date().toISOString().slice(0, 10));
    const [url, init] = fetch.mock.calls[0];
    expect(String(url)).toMatch(/\/hours\/fortune-cookie$/);
    expect(init).toMatchObject({ method: 'POST', body: '{"wallet":"alice"}', headers: { 'Content-Type': 'application/json' } });
    // An unsuccessful reply with a JSON body is shown like any other.
    expect(store()).toMatchObject({ loading: false, result: { alreadyClaimed: true, newStreak: 4 } });
  });

  it.each([
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a body that is not JSON', () => Promise.resolve(new Response('<html>502</html>', { status: 502 }))],
    ['a refusal with an error body', () => Promise.resolve(json({ error: 'wallet must be a wallet name' }, 400))],
    ['a server error with an error body', () => Promise.resolve(json({ error: 'internal' }, 500))],
    ['an error in a successful reply', () => Promise.resolve(json({ error: 'closed' }))],
  ])('%s is a failure, not a reward: no result, the streak kept, no retry by itself today', async (_name, answer) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    useFortuneCookieStore.setState({ lastStreak: 9 });
    vi.spyOn(globalThis, 'fetch').mockImplementation(answer);
    await store().claim('alice');
    expect(store()).toMatchObject({ visible: true, loading: false, failed: true, result: null, lastStreak: 9 });
    expect(store().shouldShow()).toBe(false);
  });

  it('a granted cookie sets the hour bank from its reply and keeps its streak after the modal closes', async () => {
    useHoursStore.setState({ balance: 1 });
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(json({ alreadyClaimed: false, newStreak: 5, earned: 1, balance: 7.5 }));
    await store().claim('alice');
    expect(useHoursStore.getState().balance).toBe(7.5);
    store().dismiss();
    expect(store()).toMatchObject({ visible: false, result: null, lastStreak: 5 });
    store().reset();
    expect(store().lastStreak).toBeNull();
  });
});

describe('affirmations', () => {
  it('has 124, each in both languages', () => {
    expect(AFFIRMATIONS).toHaveLength(124);
    expect(AFFIRMATIONS.every((a) => a.en.trim() && a.ru.trim())).toBe(true);
  });

  it.each([
    ['1 January', new Date(2028, 0, 1, 9), 1, 1],
    ['31 December of a leap year', new Date(2028, 11, 31, 23, 30), 366, 118],
    ['31 December of a common year', new Date(2026, 11, 31, 0, 10), 365, 117],
  ])('%s', (_name, date, day, index) => {
    expect(dayOfYear(date)).toBe(day);
    expect(affirmationOfTheDay(date)).toBe(AFFIRMATIONS[index]);
  });
});

describe('confetti', () => {
  it('fires the three bursts at 0, 150 and 300 ms', () => {
    const fire = vi.fn();
    const timers: number[] = [];
    fireBursts(COOKIE_BURSTS, fire, { setTimeout: (fn, ms) => (timers.push(ms), fn()) });
    expect(timers).toEqual([150, 300]);
    expect(fire.mock.calls.map(([o]) => [o.particleCount, o.angle, o.origin])).toEqual([
      [120, undefined, { x: 0.5, y: 0.35 }],
      [60, 60, { x: 0, y: 0.6 }],
      [60, 120, { x: 1, y: 0.6 }],
    ]);
    expect(COOKIE_BURSTS[0].options).toMatchObject({ spread: 90, startVelocity: 55, ticks: 200 });
  });
});

describe('fortune cookie modal', () => {
  let host: HTMLElement;
  let root: Root;
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    useAuthStore.setState({ user: { walletName: 'alice', minerAddress: '', miningKeys: null, isAuthorized: true, activatedAt: 1 } });
    host = document.createElement('div');
    root = createRoot(host);
  });
  afterEach(() => act(() => root.unmount()));

  async function show(result: object) {
    useFortuneCookieStore.setState({ visible: true, loading: true, result: null });
    act(() => root.render(<FortuneCookieModal />));
    act(() => useFortuneCookieStore.setState({ loading: false, result }));
    await act(async () => void vi.advanceTimersByTime(1200));
  }

  it.each([
    ['a streak of 13', { newStreak: 13, earned: 3 }, { crown: true, lit: 12, next: 'Next theme: 14-day streak', bar: '92.85' }],
    ['a streak of 30', { newStreak: 30, earned: 3 }, { crown: true, lit: 12, next: 'Next theme: 28-day streak', bar: '100%' }],
    ['a streak of 3', { newStreak: 3, earned: 3 }, { crown: false, lit: 3, next: 'Next theme: 7-day streak', bar: '42.85' }],
  ])('%s', async (_name, result, want) => {
    await show(result);
    expect(host.textContent?.includes('👑')).toBe(want.crown);
    expect(host.querySelectorAll('.cookie-dots i.is-lit')).toHaveLength(want.lit);
    expect(host.textContent).toContain(want.next);
    expect((host.querySelector('.cookie-bar-fill') as HTMLElement).style.width).toContain(want.bar);
  });

  it('a reply without `earned` shows the streak as hours; the main button dismisses', async () => {
    await show({ newStreak: 4 });
    expect(host.querySelector('.cookie-hours')?.textContent).toContain('+4.0h');
    expect(host.textContent).toContain('≈ 240 min of automining fuel');
    expect(host.textContent).toContain('★ Daily Reward');
    const main = [...host.querySelectorAll('button')].find((b) => b.textContent === 'Claim & Continue');
    act(() => main?.click());
    expect(store()).toMatchObject({ visible: false, result: null });
  });

  it('a refused claim shows the failure with a retry that claims again', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fetch = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValueOnce(json({ error: 'wallet must be a wallet name' }, 400))
      .mockResolvedValueOnce(json({ alreadyClaimed: false, newStreak: 1, earned: 1 }));
    act(() => root.render(<FortuneCookieModal />));
    await act(async () => store().claim('alice'));
    expect(host.textContent).toContain('No cookie this time');
    expect(host.textContent).not.toContain('Daily Reward');
    const retry = [...host.querySelectorAll('button')].find((b) => b.textContent === 'Try again');
    await act(async () => retry?.click());
    await act(async () => void vi.advanceTimersByTime(1200));
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(host.textContent).toContain('★ Daily Reward');
  });

  it('an already claimed cookie says so', async () => {
    await show({ alreadyClaimed: true, newStreak: 2, earned: 12 });
    expect(host.textContent).toContain('★ Already Claimed');
    expect(host.querySelector('.cookie-hours')?.textContent).toContain('+12h');
    expect(host.textContent).toContain('Continue to Hub');
  });
});
