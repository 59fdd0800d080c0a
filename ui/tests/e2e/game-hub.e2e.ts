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

  it('installs Star Tap with progress, plays a round, and devnet credits the hours and the score', async () => {
    const card = page.locator('[data-game-id="star-tap"]');
    const sawProgress = page.locator('[data-game-id="star-tap"] [role="progressbar"]').waitFor({ timeout: 20_000 });
    await card.getByRole('button', { name: 'Install' }).click();
    await sawProgress;
    await card.getByRole('button', { name: 'Play' }).waitFor({ timeout: 30_000 });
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
    await expect
      .poll(async () => (await api<{ myValue: number }>(`/leaders?metric=taps&wallet=${WALLET}`)).myValue, { timeout: 10_000 })
      .toBe(score);

    await page.getByRole('button', { name: '← Back to Hub' }).click();
    await runner.waitFor({ state: 'detached' });
  }, 120_000);
});
