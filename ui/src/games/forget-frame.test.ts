import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetInGameOrigin } from './forget-frame';

const GAME_ORIGIN = 'http://127.0.0.1:9000';
const frame = () => document.querySelector<HTMLIFrameElement>('iframe');

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => vi.useRealTimers());

describe('forgetting a game on its own origin', () => {
  it('opens the page hidden with ?forget=1 and settles on its answer, then takes the frame away', async () => {
    const forgot = forgetInGameOrigin(`${GAME_ORIGIN}/games/tile-merge/index.html?v=1`);
    const opened = frame()!;
    expect(opened.hidden).toBe(true);
    expect(new URL(opened.src).searchParams.get('forget')).toBe('1');
    // another window, or the right window from another origin, is not the answer
    window.dispatchEvent(new MessageEvent('message', { data: { type: 'game:forgotten' }, source: window, origin: GAME_ORIGIN }));
    window.dispatchEvent(new MessageEvent('message', { data: { type: 'game:forgotten' }, source: opened.contentWindow, origin: 'http://evil.test' }));
    window.dispatchEvent(new MessageEvent('message', { data: { type: 'game:forgotten' }, source: opened.contentWindow, origin: GAME_ORIGIN }));
    await expect(forgot).resolves.toBe(true);
    expect(frame()).toBeNull();
  });

  it('gives up when the page does not answer', async () => {
    const forgot = forgetInGameOrigin(`${GAME_ORIGIN}/games/star-tap/index.html?v=1`, 1000);
    await vi.advanceTimersByTimeAsync(1000);
    await expect(forgot).resolves.toBe(false);
    expect(frame()).toBeNull();
  });

  it('needs no frame for a game on the hub’s own origin', async () => {
    await expect(forgetInGameOrigin('/games/tile-merge/index.html?v=1')).resolves.toBe(false);
    expect(frame()).toBeNull();
  });
});
