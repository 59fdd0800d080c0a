import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, watchPageErrors } from './support/browser';
import { type DevnetStack, signInAndApprove, startDevnetStack } from './support/devnet-stack';

const shots = resolve(__dirname, '../../test-results');

let stack: DevnetStack;
let browser: Browser;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  stack = await startDevnetStack();
  browser = await launchChromium();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await stack?.close();
});

describe('artist music packs in the hub against devnet', () => {
  it('lists the four packs with author and track count, installs one and plays its first track', async () => {
    const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
    const page = await context.newPage();
    const errors = watchPageErrors(page);
    await signInAndApprove(page, stack.origin, 'alice');
    await page.locator('.bottom-bar').getByRole('button', { name: 'Games' }).click();
    await page.locator('[data-filter="music"]').click();

    const cards = page.locator('.music-card');
    await cards.filter({ hasText: 'by Ossa Lune' }).waitFor({ timeout: 30_000 });
    const texts = await cards.allInnerTexts();
    for (const [title, author, tracks] of [
      ['Late Lamps', 'Mira Vale', 3],
      ['Neon Mile', 'Kestrel Drive', 3],
      ['Open Field', 'The Hollow Pines', 4],
      ['Tidewater', 'Ossa Lune', 3],
    ] as const) {
      const card = texts.find((text) => text.includes(`by ${author}`));
      expect(card, author).toBeDefined();
      expect(card).toContain(title);
      expect(card).toMatch(new RegExp(`${tracks} tracks · [\\d.]+ (KB|MB)`));
    }
    await page.screenshot({ path: resolve(shots, 'music-packs-library.png') });

    const neon = cards.filter({ hasText: 'by Kestrel Drive' });
    await neon.getByRole('button', { name: 'Install' }).click();
    await neon.getByRole('button', { name: 'Play' }).click({ timeout: 60_000 });
    await neon.getByRole('button', { name: 'Pause' }).waitFor({ timeout: 15_000 });
    await page.screenshot({ path: resolve(shots, 'music-packs-playing.png') });
    expect(errors).toEqual([]);
    await context.close();
  }, 180_000);

  it('the header button downloads the built-in pack, then plays, mutes and resumes it', async () => {
    const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
    // The player's element is not in the document: keep every one that was told to play. Devnet's
    // tracks last seconds; looping them keeps a track change (when the switch briefly reads "Unmute")
    // from landing under the test's clicks. The change itself is the player's unit tests' business.
    await context.addInitScript(() => {
      const media: HTMLMediaElement[] = [];
      (window as unknown as { __media: HTMLMediaElement[] }).__media = media;
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
        this.loop = true;
        media.push(this);
        return play.call(this);
      };
    });
    const page = await context.newPage();
    const errors = watchPageErrors(page);
    const playingTrack = () =>
      page.evaluate(() => {
        const media = (window as unknown as { __media: HTMLMediaElement[] }).__media;
        return media.some((m) => !m.paused && !m.src.startsWith('data:'));
      });
    await signInAndApprove(page, stack.origin, 'bob');

    await page.getByRole('button', { name: 'Download music' }).click();
    await page.getByRole('button', { name: 'Mute' }).waitFor({ timeout: 60_000 });
    await expect.poll(playingTrack, { timeout: 15_000 }).toBe(true);
    await page.getByRole('button', { name: 'Mute' }).click();
    await expect.poll(playingTrack, { timeout: 5_000 }).toBe(false);
    await page.getByRole('button', { name: 'Unmute' }).click();
    await expect.poll(playingTrack, { timeout: 15_000 }).toBe(true);
    expect(errors).toEqual([]);
    await context.close();
  }, 180_000);
});
