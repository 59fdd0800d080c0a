import { StrictMode, act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock, type MockInstance } from 'vitest';
import { useAuthStore, useTorqleStore } from '../../account';
import { PREVIEW_MS, SoundEngine, trackEvent, useThemeStore } from '../../base';
import { apiService, useHoursStore, type HoursState } from '../../mining';
import { useLocaleStore } from '../../base/i18n';
import { entryFor } from '../testing/bundles';
import { GameRunner } from './game-runner';

vi.mock('../../base', async (orig) => ({ ...(await orig<typeof import('../../base')>()), trackEvent: vi.fn() }));

const ADDR = `0:${'a'.repeat(64)}`;
const manifest = entryFor('star-tap', { name: 'Star Tap', version: '1.2.0' });
// jsdom's page is http://localhost:3000: a path resolves to that origin.
const ORIGIN = 'http://localhost:3000';

let root: Root;
let container: HTMLDivElement;
let onClose: Mock<() => void>;
let earn: Mock<HoursState['earn']>;
let submitScore: MockInstance;
let sent: Array<[unknown, string]>;

const frame = () => container.querySelector('iframe')!;
const text = () => container.textContent ?? '';
const button = (label: string) => [...container.querySelectorAll('button')].find((b) => b.textContent?.includes(label))!;
const sentTypes = () => sent.map(([m]) => (m as { type: string }).type);
const lastSent = (type: string) => sent.map(([m]) => m as { type: string; payload?: unknown }).filter((m) => m.type === type).at(-1);

function mount({ strict = false } = {}) {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  onClose = vi.fn(() => {
    act(() => root.render(null));
  });
  const runner = createElement(GameRunner, { entryUrl: '/games/star-tap/index.html?v=1', manifest, onClose });
  act(() => root.render(strict ? createElement(StrictMode, null, runner) : runner));
  sent = [];
  vi.spyOn(frame().contentWindow!, 'postMessage').mockImplementation(((message: unknown, origin: string) => {
    sent.push([message, origin]);
  }) as Window['postMessage']);
}

function fromGame(data: unknown, source: MessageEventSource | null = frame().contentWindow, origin = ORIGIN) {
  act(() => window.dispatchEvent(new MessageEvent('message', { data, source, origin })));
}

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

function setHidden(hidden: boolean) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  act(() => document.dispatchEvent(new Event('visibilitychange')));
}

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], now: 1_700_000_000_000 });
  localStorage.clear();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  useAuthStore.setState({ user: { walletName: 'alice', minerAddress: ADDR, miningKeys: null, isAuthorized: true, activatedAt: 1 }, streak: { currentDays: 3, lastActiveDate: '', longestStreak: 3 } });
  earn = vi.fn<HoursState['earn']>(async () => 0);
  useHoursStore.setState({ earn });
  submitScore = vi.spyOn(apiService, 'submitScore').mockResolvedValue({ rank: 1, score: 0 });
  useTorqleStore.setState({ balance: 50, transactions: [] });
  useLocaleStore.getState().setLocale('en');
  vi.mocked(trackEvent).mockClear();
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

describe('game runner', () => {
  it('shows the loading cover until game:ready, then pushes theme, wallet and locale to the entry origin', () => {
    mount();
    expect(frame().getAttribute('sandbox')).toBe('allow-scripts allow-same-origin');
    expect(frame().getAttribute('allow')).toBe('autoplay');
    expect(text()).toContain('Loading…');
    expect(container.querySelector<HTMLImageElement>('.game-runner__hero')!.src).toBe(`${ORIGIN}/games/star-tap/hero.png`);

    fromGame({ type: 'game:ready' });
    expect(container.querySelector('.game-runner__cover')).toBeNull();
    expect(sentTypes()).toEqual(expect.arrayContaining(['hub:theme', 'hub:wallet', 'hub:locale']));
    expect(lastSent('hub:wallet')).toEqual({ type: 'hub:wallet', payload: { walletName: 'alice', apiBase: expect.stringMatching(/\/api$/) } });
    expect(lastSent('hub:locale')).toEqual({ type: 'hub:locale', payload: { locale: 'en' } });
    expect(new Set(sent.map(([, origin]) => origin))).toEqual(new Set([ORIGIN]));
    expect(trackEvent).toHaveBeenCalledWith('game_session_started', { game_id: 'star-tap', game_version: '1.2.0' });
  });

  it('lets a game frame ask for new windows only inside the desktop host, whose opener takes them', () => {
    window.__TAPQUARRY_HOST__ = { invoke: vi.fn(async () => null), listen: vi.fn(async () => () => {}) };
    try {
      mount();
      expect(frame().getAttribute('sandbox')).toBe('allow-scripts allow-same-origin allow-popups');
    } finally {
      delete window.__TAPQUARRY_HOST__;
    }
  });

  it('ignores messages from another window, another origin, or without a text type', () => {
    mount();
    const other = document.createElement('iframe');
    document.body.appendChild(other);
    fromGame({ type: 'game:ready' }, other.contentWindow);
    fromGame({ type: 'game:ready' }, frame().contentWindow, 'http://evil.test');
    fromGame({ type: 42 });
    fromGame('game:ready');
    fromGame(null);
    expect(container.querySelector('.game-runner__cover')).not.toBeNull();
    expect(sent).toEqual([]);
    other.remove();
  });

  it('posts a board score the game asks for as the player, only to the running game\'s own lists', () => {
    const posted = vi.spyOn(apiService, 'submitBoardScore').mockResolvedValue(true);
    mount();
    fromGame({ type: 'game:ready' });
    const cases: Array<[string, unknown]> = [
      ['its own list', { path: '/star-tap/leaderboard', score: 120.4 }],
      ['another game\'s list', { path: '/tile-merge/leaderboard?mode=endless', score: 999 }],
      ['a path off the lists', { path: '/star-tap/../hours/earn', score: 5 }],
      ['a non-positive score', { path: '/star-tap/leaderboard', score: 0 }],
      ['a score that is no number', { path: '/star-tap/leaderboard', score: '50' }],
    ];
    for (const [, payload] of cases) fromGame({ type: 'game:submit-score', payload });
    expect(posted.mock.calls).toEqual([['/star-tap/leaderboard', 'alice', 120]]);

    useAuthStore.setState({ user: { walletName: 'gil', minerAddress: '', miningKeys: null, isAuthorized: true, activatedAt: 1, isGuest: true } });
    fromGame({ type: 'game:submit-score', payload: { path: '/star-tap/leaderboard', score: 10 } });
    expect(posted).toHaveBeenCalledTimes(1); // play-only users are not ranked
  });

  it('gives up after 15 s without game:ready and closes from the error cover', () => {
    mount();
    advance(14_999);
    expect(text()).not.toContain('Game failed to load');
    advance(1);
    expect(text()).toContain('Game failed to load. Try reinstalling.');
    expect(console.error).toHaveBeenCalledWith('[GameRunner] game:ready timeout (15s)', 'star-tap', '/games/star-tap/index.html?v=1', expect.any(String));
    act(() => button('Back to Games').click());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a 5 s match with duration 0 and score 0 uses the time since ready and submits, rewards and shows nothing', () => {
    mount();
    advance(2000);
    fromGame({ type: 'game:ready' });
    advance(5000);
    fromGame({ type: 'game:ended', payload: { duration: 0, score: 0, mode: 'classic' } });
    expect(trackEvent).toHaveBeenCalledWith('game_session_ended', expect.objectContaining({ duration_s: 5, score: 0 }));
    expect(earn).not.toHaveBeenCalled(); // 5 s is 0.083 min, below the 0.1 floor
    expect(submitScore).not.toHaveBeenCalled();
    expect(useTorqleStore.getState().transactions).toEqual([]);
    expect(container.querySelector('.game-result')).toBeNull();
  });

  it('a scored match credits its minutes, submits the score, records the reward and shows the result card', () => {
    mount();
    fromGame({ type: 'game:ready' });
    advance(130_000);
    fromGame({ type: 'game:ended', payload: { duration: 120, score: 1500, mode: 'blitz' } });
    expect(earn).toHaveBeenCalledWith('alice', 4, 'game', ADDR);
    expect(submitScore).toHaveBeenCalledWith({ walletName: 'alice', totalTaps: 1500, streak: 3, sessionTaps: 1500 });
    expect(useTorqleStore.getState().transactions[0]).toMatchObject({ type: 'match_reward', amount: 1500 });
    expect(container.querySelector<HTMLImageElement>('.game-result__emoji')!.getAttribute('src')).toBe('/emoji/wizard.png');
    expect(text()).toContain('Score: 1,500');
    expect(text()).toContain('⏱ +4.00h');

    act(() => button('Continue').click());
    expect(container.querySelector('.game-result')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();

    // The match paid its 120 s of the 130 s shown; closing 5 s later pays the 15 s left, once.
    advance(5000);
    act(() => button('Close').click());
    expect(earn.mock.calls).toEqual([['alice', 4, 'game', ADDR], ['alice', 0.5, 'game', ADDR]]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      'twenty 5 s rounds, then closing, pays their 100 s',
      () => {
        fromGame({ type: 'game:ready' });
        for (let i = 0; i < 20; i += 1) {
          advance(5_000);
          fromGame({ type: 'game:ended', payload: { duration: 5, score: 0, mode: 'classic' } });
        }
      },
      [['alice', (100 / 60) * 2, 'game', ADDR]],
    ],
    ['a minute on the failed-to-load cover pays nothing', () => advance(60_000), []],
    [
      'time with the window hidden is not paid',
      () => {
        fromGame({ type: 'game:ready' });
        advance(60_000);
        setHidden(true);
        advance(120_000);
        setHidden(false);
      },
      [['alice', 2, 'game', ADDR]],
    ],
    [
      'a game claiming a longer match than it was shown is paid what was shown',
      () => {
        fromGame({ type: 'game:ready' });
        advance(30_000);
        fromGame({ type: 'game:ended', payload: { duration: 3600, score: 0, mode: 'classic' } });
      },
      [['alice', 1, 'game', ADDR]],
    ],
  ])('play time: %s', (_name, play, credits) => {
    mount();
    play();
    act(() => button('Close').click());
    expect(earn.mock.calls.map(([w, h, s, a]) => [w, Number(h.toFixed(6)), s, a])).toEqual(
      credits.map(([w, h, s, a]) => [w, Number((h as number).toFixed(6)), s, a]),
    );
  });

  it('tells the game the hub’s effect volume and mute when ready and when the volume changes', () => {
    mount();
    fromGame({ type: 'game:ready' });
    const { sfxVolume, masterVolume, muted } = SoundEngine.state;
    expect(lastSent('hub:sound')).toEqual({ type: 'hub:sound', payload: { volume: sfxVolume * masterVolume, muted } });
    act(() => SoundEngine.setSfxVolume(0.2));
    expect(lastSent('hub:sound')).toEqual({ type: 'hub:sound', payload: { volume: 0.2 * masterVolume, muted } });
  });

  it.each([
    ['after 5 s credits nothing', 5_000, []],
    ['after 3 minutes credits 6 hours once', 180_000, [['alice', 6, 'game', ADDR]]],
  ])('closing %s', (_, playedMs, credits) => {
    mount();
    fromGame({ type: 'game:ready' });
    advance(playedMs);
    act(() => button('Close').click());
    expect(earn.mock.calls).toEqual(credits);
    expect(trackEvent).toHaveBeenCalledWith('game_session_exited', {
      game_id: 'star-tap',
      game_version: '1.2.0',
      duration_s: playedMs / 1000,
      trigger: 'header_close',
    });
  });

  it('closes and credits once under the development remount of StrictMode', () => {
    mount({ strict: true });
    fromGame({ type: 'game:ready' });
    advance(180_000);
    act(() => button('Close').click());
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(earn.mock.calls).toEqual([['alice', 6, 'game', ADDR]]);
  });

  it('game:exit and the shell removing the runner credit once each way', () => {
    mount();
    fromGame({ type: 'game:ready' });
    advance(60_000);
    fromGame({ type: 'game:exit' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(earn.mock.calls).toEqual([['alice', 2, 'game', ADDR]]);

    mount();
    fromGame({ type: 'game:ready' });
    advance(30_000);
    act(() => root.unmount());
    expect(earn.mock.calls.at(-1)).toEqual(['alice', 1, 'game', ADDR]);
    expect(earn).toHaveBeenCalledTimes(2);
    mount(); // afterEach unmounts a live root
  });

  it.each([
    ['0 is accepted and debits nothing', 0, true, 50],
    ['within the balance is debited', 20, true, 30],
    ['beyond the balance is refused', 80, false, 50],
  ])('a wager of %s', (_, amount, ok, balance) => {
    mount();
    fromGame({ type: 'game:duel-wager', payload: { amount, duelId: 'd1' } });
    expect(lastSent('hub:wager-result')).toEqual({ type: 'hub:wager-result', payload: { ok } });
    expect(useTorqleStore.getState().balance).toBe(balance);
  });

  it('a won duel pays twice the wager; a lost one changes nothing', () => {
    mount();
    fromGame({ type: 'game:duel-result', payload: { won: false, wager: 10 } });
    expect(useTorqleStore.getState().balance).toBe(50);
    fromGame({ type: 'game:duel-result', payload: { won: true, wager: 10 } });
    expect(useTorqleStore.getState().balance).toBe(70);
    expect(useTorqleStore.getState().transactions.at(-1)).toMatchObject({ type: 'duel_win', description: 'Duel won' });
  });

  it('answers requests, and pauses and resumes with the hub document whether or not the game is ready', () => {
    mount();
    setHidden(true);
    setHidden(false);
    expect(sentTypes()).toEqual(['hub:pause', 'hub:resume']);
    fromGame({ type: 'game:request-wallet' });
    expect(lastSent('hub:wallet')).toEqual({ type: 'hub:wallet', payload: { walletName: 'alice', apiBase: expect.any(String), locale: 'en' } });
    fromGame({ type: 'game:request-locale' });
    fromGame({ type: 'game:request-theme' });
    expect(sentTypes().slice(-2)).toEqual(['hub:locale', 'hub:theme']);
    fromGame({ type: 'game:booster-used', payload: { booster_id: 'bomb', level: 3 } });
    expect(trackEvent).toHaveBeenCalledWith('game_booster_used', {
      game_id: 'star-tap',
      game_version: '1.2.0',
      booster_id: 'bomb',
      level: '3',
      mode: undefined,
    });
  });

  it('tells a ready game about a theme preview, and about the selected theme when it ends', () => {
    useThemeStore.setState({ selected: 'classic', previewing: null });
    mount();
    fromGame({ type: 'game:ready' });
    const themeOf = () => (lastSent('hub:theme')?.payload as { theme: string; themeId: string; tokens: { id: string } });
    expect(themeOf()).toMatchObject({ theme: 'classic', themeId: 'classic', tokens: { id: 'classic' } });
    act(() => useThemeStore.getState().startPreview('cyber'));
    expect(themeOf()).toMatchObject({ theme: 'cyber', tokens: { id: 'cyber' } });
    advance(PREVIEW_MS);
    expect(themeOf()).toMatchObject({ theme: 'classic', tokens: { id: 'classic' } });
  });

  it('tells a ready game when the language changes', () => {
    mount();
    fromGame({ type: 'game:ready' });
    act(() => useLocaleStore.getState().setLocale('ru'));
    expect(lastSent('hub:locale')).toEqual({ type: 'hub:locale', payload: { locale: 'ru' } });
    expect(text()).toContain('✕ Закрыть');
  });

  it('shows the result card in the chosen language, units included', () => {
    act(() => useLocaleStore.getState().setLocale('ru'));
    mount();
    fromGame({ type: 'game:ready' });
    advance(130_000);
    fromGame({ type: 'game:ended', payload: { duration: 120, score: 1500, mode: 'blitz' } });
    expect(text()).toContain('⏱ +4,00 ч');
    expect(text()).not.toMatch(/\d h\b|\dh\b/);
  });
});
