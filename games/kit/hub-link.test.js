// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readAutoplay } from './autoplay.js';
import { connectHub } from './hub-link.js';

/** A game window inside a hub frame: the parent records what the game posts. */
function framedGame() {
  const parent = { postMessage: vi.fn() };
  let listener = () => {};
  const host = { parent, addEventListener: (_type, fn) => (listener = fn) };
  const handlers = { onTheme: vi.fn(), onLocale: vi.fn(), onPause: vi.fn(), onResume: vi.fn(), onSound: vi.fn() };
  const hub = connectHub(handlers, host);
  const deliver = (data, source = parent, origin = 'http://hub.test') => listener({ data, source, origin });
  return { parent, handlers, hub, deliver };
}

afterEach(() => vi.unstubAllGlobals());

describe('hub link', () => {
  it.each([
    ['a theme from the hub', { type: 'hub:theme', payload: { tokens: { accent: '#f00' } } }, 'onTheme', [{ accent: '#f00' }]],
    ['a language from the hub', { type: 'hub:locale', payload: { locale: 'ru' } }, 'onLocale', ['ru']],
    ['a pause', { type: 'hub:pause' }, 'onPause', []],
    ['a resume', { type: 'hub:resume' }, 'onResume', []],
    ['the effect volume and mute', { type: 'hub:sound', payload: { volume: 0.4, muted: true } }, 'onSound', [{ volume: 0.4, muted: true }]],
    ['sound settings of the wrong kinds, as unknown', { type: 'hub:sound', payload: { volume: 'loud', muted: 1 } }, 'onSound', [{ volume: undefined, muted: undefined }]],
  ])('follows %s', (_name, data, handler, args) => {
    const { handlers, deliver } = framedGame();
    deliver(data);
    expect(handlers[handler]).toHaveBeenCalledWith(...args);
  });

  it.each([
    ['another window', (g) => g.deliver({ type: 'hub:pause' }, { postMessage() {} })],
    ['a type that is not text', (g) => g.deliver({ type: 7 })],
    ['no data', (g) => g.deliver(null)],
    ['a theme without tokens', (g) => g.deliver({ type: 'hub:theme', payload: { tokens: 'red' } })],
    ['a language that is not text', (g) => g.deliver({ type: 'hub:locale', payload: { locale: ['ru'] } })],
  ])('ignores a message from %s', (_name, send) => {
    const game = framedGame();
    send(game);
    for (const fn of Object.values(game.handlers)) expect(fn).not.toHaveBeenCalled();
  });

  it('announces itself to any origin, then addresses the hub by its origin', () => {
    const { parent, hub, deliver } = framedGame();
    hub.ready();
    expect(parent.postMessage.mock.calls.map(([m, o]) => [m.type, o])).toEqual([
      ['game:ready', '*'], ['game:request-wallet', '*'], ['game:request-locale', '*'], ['game:request-theme', '*'],
    ]);
    deliver({ type: 'hub:locale', payload: { locale: 'en' } });
    hub.ended({ duration: 12.5, score: 40, mode: 'endless' });
    expect(parent.postMessage).toHaveBeenLastCalledWith({ type: 'game:ended', payload: { duration: 12.5, score: 40, mode: 'endless' } }, 'http://hub.test');
  });

  it('posts a result to the leaderboard only with a wallet, an http(s) API base and a score', async () => {
    const fetch = vi.fn(async () => ({ ok: true }));
    vi.stubGlobal('fetch', fetch);
    const { hub, deliver } = framedGame();
    expect(await hub.submitScore('/tile-merge/leaderboard?mode=endless', 64)).toBe(false);

    deliver({ type: 'hub:wallet', payload: { walletName: 'ann', apiBase: 'javascript:alert(1)' } });
    expect(await hub.submitScore('/tile-merge/leaderboard?mode=endless', 64)).toBe(false);

    deliver({ type: 'hub:wallet', payload: { walletName: ' ann ', apiBase: 'http://127.0.0.1:9/api/' } });
    expect(await hub.submitScore('/tile-merge/leaderboard?mode=endless', 0)).toBe(false);
    expect(await hub.submitScore('/tile-merge/leaderboard?mode=endless', 64.4)).toBe(true);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledWith('http://127.0.0.1:9/api/tile-merge/leaderboard?mode=endless', expect.objectContaining({
      method: 'POST',
      body: JSON.stringify({ walletName: 'ann', score: 64 }),
    }));
  });
});

describe('automatic play settings', () => {
  it.each([
    ['', { enabled: false, seed: 1, speed: 1, rounds: 1 }],
    ['?autoplay=1&seed=42&speed=8&rounds=0', { enabled: true, seed: 42, speed: 8, rounds: 0 }],
    ['?autoplay=true&seed=-3&speed=99&rounds=1.5', { enabled: false, seed: 1, speed: 1, rounds: 1 }],
  ])('%s', (search, expected) => {
    expect(readAutoplay(search)).toEqual(expected);
  });
});

describe('hub link: duel wager', () => {
  it.each([
    ['accepted', { ok: true }, true],
    ['refused', { ok: false }, false],
  ])('a wager the hub %s settles with its answer', async (_name, payload, expected) => {
    const { parent, hub, deliver } = framedGame();
    const answer = hub.wager(10, 'duel-1');
    expect(parent.postMessage).toHaveBeenLastCalledWith({ type: 'game:duel-wager', payload: { amount: 10, duelId: 'duel-1' } }, '*');
    deliver({ type: 'hub:wager-result', payload: { ok: 'yes' } }); // not a boolean: still waiting
    deliver({ type: 'hub:wager-result', payload });
    await expect(answer).resolves.toBe(expected);
  });

  it('a wager without an answer counts as refused', async () => {
    const { hub } = framedGame();
    await expect(hub.wager(10, undefined, 20)).resolves.toBe(false);
  });
});
