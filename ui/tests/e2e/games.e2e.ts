// Every game of games/ in Chromium, framed by the hub harness page and served by devnet: the message
// protocol, automatic rounds, texts, theme, pause, and the score reaching the game's leaderboard.
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Frame, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from './support/browser';
import { startDevnetStack, type DevnetStack } from './support/devnet-stack';
import { startStaticServer, type StaticServer } from './support/static-server';
import { watchAnimationFrames, GAMES, openInHarness, type HarnessMessage } from './support/game-harness';

let devnet: DevnetStack;
let harness: StaticServer;
let browser: Browser;
let context: BrowserContext;

beforeAll(async () => {
  devnet = await startDevnetStack([], { withUi: false });
  harness = await startStaticServer(resolve(__dirname, 'support'));
  browser = await launchChromium();
  context = await browser.newContext({ viewport: { width: 420, height: 780 } });
  await watchAnimationFrames(context);
});

afterAll(async () => {
  await browser?.close();
  await harness?.close();
  await devnet?.close();
});

async function waitForMessage(page: Page, type: string, timeout = 60_000): Promise<HarnessMessage> {
  const handle = await page.waitForFunction(
    (wanted) => (window as unknown as { harness: { messages: HarnessMessage[] } }).harness.messages.find((m) => m.type === wanted),
    type,
    { timeout },
  );
  return (await handle.jsonValue()) as HarnessMessage;
}

const framesSoFar = (frame: Frame) => frame.evaluate(() => (window as unknown as { __frames: number }).__frames);

describe.each(GAMES)('$id', (game) => {
  it('plays an automatic round to the end and its score reaches the leaderboard', async () => {
    const wallet = `harness-${game.id}`;
    const { page } = await openInHarness(context, harness.origin, devnet.origin, game.id, {
      wallet,
      query: 'autoplay=1&seed=7&speed=8',
    });
    await waitForMessage(page, 'game:ready', 15_000);
    const ended = await waitForMessage(page, 'game:ended', 90_000);
    const { score, duration, mode } = ended.payload as { score: unknown; duration: unknown; mode: unknown };
    expect(typeof score).toBe('number');
    expect(Number(duration)).toBeGreaterThan(0);
    expect(mode).toBe(game.mode);

    const list = `${devnet.origin}/api${game.leaderboard}`;
    let entry: { walletName: string; value: number } | undefined;
    for (let i = 0; i < 50 && !entry; i += 1) {
      const body = (await (await fetch(list)).json()) as { entries: { walletName: string; value: number }[] };
      entry = body.entries.find((e) => e.walletName === wallet);
      if (!entry) await new Promise((r) => setTimeout(r, 100));
    }
    expect(entry?.value).toBeGreaterThan(0);
    await page.close();
  });

  it('follows the hub: language, theme, pause and resume, exit', async () => {
    const { page, frame } = await openInHarness(context, harness.origin, devnet.origin, game.id, {
      query: 'autoplay=1&seed=3&rounds=0',
    });
    await waitForMessage(page, 'game:ready', 15_000);

    await page.evaluate(() => (window as unknown as { harness: { setLocale(l: string): void } }).harness.setLocale('ru'));
    await frame.waitForFunction(() => document.documentElement.lang === 'ru');
    expect(await frame.textContent('[data-kit="play"]')).toBe('Играть');
    expect(await frame.textContent('[data-text="title"]')).toBe(game.titleRu);

    await page.evaluate(() => (window as unknown as { harness: { setTheme(t: object): void } }).harness.setTheme({ accent: '#ff0000', ink: '#00ff00' }));
    await frame.waitForFunction(() => getComputedStyle(document.querySelector('[data-kit="play"]')!).backgroundColor === 'rgb(255, 0, 0)');
    expect(await frame.evaluate(() => getComputedStyle(document.body).color)).toBe('rgb(0, 255, 0)');

    // The automatic round is running: frames flow, stop while paused and flow again after resuming.
    const before = await framesSoFar(frame);
    await page.waitForTimeout(300);
    expect(await framesSoFar(frame)).toBeGreaterThan(before);
    await page.evaluate(() => (window as unknown as { harness: { send(t: string): void } }).harness.send('hub:pause'));
    await page.waitForTimeout(100);
    const paused = await framesSoFar(frame);
    await page.waitForTimeout(500);
    expect(await framesSoFar(frame)).toBe(paused);
    await page.evaluate(() => (window as unknown as { harness: { send(t: string): void } }).harness.send('hub:resume'));
    await page.waitForTimeout(300);
    expect(await framesSoFar(frame)).toBeGreaterThan(paused);

    await frame.click('[data-kit="exit"]');
    await waitForMessage(page, 'game:exit', 5_000);
    await page.close();
  });
});
