// The game hub end to end in Chromium against devnet: install from the library view with visible
// progress, launch, an automated round, and devnet's record of the credited hours and the score.
// devnet also lists its deliberately broken bundle, which the library must refuse.
import type { Browser, Frame, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from './support/browser';
import { startDevnetStack, type DevnetStack } from './support/devnet-stack';

const WALLET = 'gamer';

let stack: DevnetStack;
let browser: Browser;
let page: Page;

async function api<T>(path: string): Promise<T> {
  const res = await fetch(`${stack.origin}/api${path}`);
  if (!res.ok) throw new Error(`${path}: HTTP ${res.status}`);
  return (await res.json()) as T;
}

const totalEarned = async () => (await api<{ totalEarned: number }>(`/hours/balance?wallet=${WALLET}`)).totalEarned;

/** Plays one Star Tap round in the frame: start it, then tap every star as it appears. */
async function playRound(frame: Frame): Promise<void> {
  await frame.locator('#play').click();
  await frame.evaluate(() => {
    setInterval(() => {
      for (const star of document.querySelectorAll('.star')) star.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    }, 200);
  });
}

beforeAll(async () => {
  stack = await startDevnetStack(['--test-bundle', 'zip-slip']);
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 420, height: 780 } });
  await page.goto(`${stack.origin}/`);
  // Today's cookie, the onboarding steps and the one-time gift are done: nothing opens over the hub.
  await page.evaluate(() => {
    localStorage.setItem('fortune_cookie_shown_date', new Date().toISOString().slice(0, 10));
    localStorage.setItem('tq:gift-arcade-seen', '1');
    localStorage.setItem('tapquarry-onboarding', JSON.stringify({ state: { completed: true }, version: 0 }));
  });
  const form = page.locator('[data-screen="sign-in"]');
  await form.locator('input[name="wallet"]').fill(WALLET);
  await form.getByRole('button', { name: 'Play without mining' }).click();
  await page.getByRole('button', { name: 'Games' }).click();
  await page.locator('[data-screen="games"] [data-game-id="star-tap"]').waitFor({ timeout: 30_000 });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await stack?.close();
});

describe('game hub', () => {
  it('refuses the zip-slip bundle on its card and stores nothing', async () => {
    const card = page.locator('[data-game-id="zip-slip"]');
    await card.getByRole('button', { name: 'Install' }).click();
    await card.getByText('Download failed. Tap to retry.').waitFor();
    expect(await page.evaluate(() => caches.keys())).not.toContain('tapquarry-game-zip-slip');
    expect(await page.evaluate(() => localStorage.getItem('tapquarry-installed-games') ?? '')).not.toContain('zip-slip');
  });

  it('installs Star Tap with progress, plays a round, and devnet credits a guest the hours but ranks no score', async () => {
    const card = page.locator('[data-game-id="star-tap"]');
    // A slow line, so that the download takes a few seconds and its progress can be watched.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 8 * 1024, uploadThroughput: -1 });
    await page.evaluate(() => {
      const seen: string[] = ((window as unknown as { __progress: string[] }).__progress = []);
      new MutationObserver(() => {
        const label = document.querySelector('[data-game-id="star-tap"] .game-progress__label')?.textContent;
        if (label && seen.at(-1) !== label) seen.push(label);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await card.getByRole('button', { name: 'Install' }).click();
    await card.getByRole('button', { name: 'Play' }).waitFor({ timeout: 60_000 });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    const progress = await page.evaluate(() => (window as unknown as { __progress: string[] }).__progress);
    const percents = progress.filter((p) => p.endsWith('%')).map((p) => Number(p.slice(0, -1)));
    expect(percents.filter((p) => p > 0 && p < 100).length).toBeGreaterThanOrEqual(2);
    expect(percents).toEqual([...percents].sort((a, b) => a - b));
    expect(await page.evaluate(() => caches.keys())).toContain('tapquarry-game-star-tap');

    const before = await totalEarned();
    await card.getByRole('button', { name: 'Play' }).click();
    const runner = page.locator('[data-screen="game-runner"]');
    await runner.and(page.locator('[data-ready="true"]')).waitFor({ timeout: 15_000 });
    const frame = page.frames().find((f) => f.url().includes('/games/star-tap/index.html'));
    expect(frame).toBeDefined();
    await playRound(frame!);

    // A 30 s round: the result card, then devnet has the hours (30 s is one hour) and the score.
    await page.locator('.game-result').waitFor({ timeout: 45_000 });
    const score = Number((await page.locator('.game-result__score').textContent())?.replace(/\D/g, ''));
    expect(score).toBeGreaterThan(0);
    await expect.poll(totalEarned, { timeout: 10_000 }).toBeGreaterThanOrEqual(before + 1);
    // A play-only name holds no key: it earns hours but is never ranked (signed writes), so the
    // score stays off the taps board.
    expect((await api<{ myValue: number }>(`/leaders?metric=taps&wallet=${WALLET}`)).myValue).toBe(0);

    await page.getByRole('button', { name: '← Back to Hub' }).click();
    await runner.waitFor({ state: 'detached' });
  }, 120_000);
});
