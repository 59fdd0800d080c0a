// King Board in Chromium, framed by the hub harness: the engine thinks in a worker and the game's frames
// keep flowing while it does; where no worker runs, the page's thread still answers.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { framesSoFar, hub, startGameStage, type GameStage } from './support/game-harness';

let stage: GameStage;

beforeAll(async () => {
  stage = await startGameStage();
});

afterAll(async () => {
  await stage?.close();
});

const engineOf = (frame: import('playwright-core').Frame) => frame.evaluate(() => document.documentElement.dataset.engine);

describe('king-board engine in the page', () => {
  it.each([
    ['in a worker, frames flowing while it thinks', '', 'worker'],
    ['on the page’s thread when asked to', 'engine=main-thread', 'main thread'],
  ])('answers %s', async (_name, query, path) => {
    const { page, frame } = await stage.open('king-board', { query: `level=hard&${query}` });
    await hub.waitFor(page, 'game:ready', 15_000);
    await frame.click('[data-kit="play"]');
    expect(await engineOf(frame)).toBe(path);

    // e2 is the cursor's first square: pick the pawn, walk up two squares and play e4.
    for (const key of ['Enter', 'ArrowUp', 'ArrowUp', 'Enter']) await page.keyboard.press(key);
    await frame.waitForFunction(() => document.documentElement.dataset.thinking === 'yes', undefined, { timeout: 5_000 });
    const before = await framesSoFar(frame);
    await frame.waitForFunction(() => document.documentElement.dataset.thinking === 'no', undefined, { timeout: 10_000 });
    const during = (await framesSoFar(frame)) - before;
    // Nearly a second of hard thinking: a worker leaves the page dozens of frames, the page's own thread none.
    if (path === 'worker') expect(during).toBeGreaterThan(5);
    await page.close();
  }, 60_000);
});
