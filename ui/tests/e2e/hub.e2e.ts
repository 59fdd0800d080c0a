import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, watchPageErrors } from './support/browser';
import { type DevnetStack, signInAndApprove, signedWrite, startDevnetStack } from './support/devnet-stack';

const shots = resolve(__dirname, '../../test-results');

let stack: DevnetStack;
let browser: Browser;


beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  stack = await startDevnetStack();
  browser = await launchChromium();
  // Someone to rank against.
  await signedWrite(stack.origin, 'alice', '/api/scores', { walletName: 'alice', totalTaps: 4200, streak: 6, sessionTaps: 10 });
  await signedWrite(stack.origin, 'bob', '/api/scores', { walletName: 'bob', totalTaps: 1300, streak: 2, sessionTaps: 10 });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await stack?.close();
});

const nav = (page: Page, label: string) => page.locator('.bottom-bar').getByRole('button', { name: label });

describe('the hub in the browser against devnet', () => {
  it('lands on the hub with the day’s cookie and login bonus, switches views, and logs out', async () => {
    const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
    const page = await context.newPage();
    const errors = watchPageErrors(page);
    const cookieClaims: string[] = [];
    page.on('request', (req) => {
      if (req.url().endsWith('/api/hours/fortune-cookie')) cookieClaims.push(req.postData() ?? '');
    });

    const bonusToast = page.locator('.toast-success', { hasText: /\+\d+(\.\d+)?h for logging in \(streak: 1d\)/ }).waitFor({ timeout: 60_000 });
    // Signing in closes the cookie and the onboarding steps that open over the new hub.
    await signInAndApprove(page, stack.origin, 'demo');
    await bonusToast;
    expect(cookieClaims).toEqual(['{"wallet":"demo"}']);
    expect(await page.evaluate(() => localStorage.getItem('fortune_cookie_shown_date'))).toBe(new Date().toISOString().slice(0, 10));
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('tapquarry-onboarding') ?? '{}'))).toEqual({ state: { completed: true }, version: 0 });

    // Not again after a reload on the same UTC day.
    await page.reload();
    await page.locator('.home-view').waitFor();
    await page.waitForTimeout(2500);
    expect(await page.locator('.cookie-modal, .onboarding').count()).toBe(0);
    expect(cookieClaims).toHaveLength(1);

    for (const [label, view] of [
      ['Games', '[data-screen="games"]'],
      ['Leaders', '.leaders-view'],
      ['Profile', '.profile-view'],
      ['Mining', '.home-view'],
    ]) {
      await nav(page, label).click();
      await page.locator(view).first().waitFor();
      expect(await nav(page, label).getAttribute('aria-current')).toBe('page');
    }

    await nav(page, 'Leaders').click();
    const rows = page.locator('.leader-row');
    await rows.first().waitFor();
    expect(await rows.locator('.leader-name').allTextContents()).toEqual(expect.arrayContaining(['alice', 'bob']));
    // The first board adds up the points of the game rounds each wallet reported (not its mining taps,
    // which the Mining screen and the profile count), and is named for that.
    expect(await page.locator('.leaders-mining .chip.is-active').first().textContent()).toBe('Game points');
    expect(await rows.filter({ hasText: 'alice' }).locator('.leader-value').textContent()).toBe('10 pts');
    await page.locator('.leaders-tab', { hasText: 'Games' }).click();
    await page.locator('.game-champs').first().waitFor();

    await nav(page, 'Mining').click();
    await page.locator('.home-head').getByRole('button', { name: 'Logout' }).click();
    await page.locator('[data-screen="sign-in"]').waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });

  it('looks finished at 420 × 780 in both languages', async () => {
    const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
    const page = await context.newPage();
    const errors = watchPageErrors(page);
    await signInAndApprove(page, stack.origin, 'alice');
    for (const locale of ['en', 'ru']) {
      const shoot = (name: string) => page.screenshot({ path: resolve(shots, `hub-${name}-${locale}.png`) });
      // A fresh day's welcome again, in this language.
      await page.evaluate((code) => {
        localStorage.setItem('bv_locale', code);
        localStorage.removeItem('fortune_cookie_shown_date');
        localStorage.removeItem('tapquarry-onboarding');
      }, locale);
      await page.reload();
      await page.locator('.cookie-modal .cookie-hours').waitFor({ timeout: 15_000 });
      await page.waitForTimeout(1500);
      await shoot('cookie');
      // By their places, not their words: the texts follow the language.
      await page.locator('.cookie-modal .cookie-close').click();
      await page.locator('.onboarding').waitFor();
      await shoot('onboarding-1');
      await page.locator('.onboarding .btn-primary').click();
      await shoot('onboarding-2');
      await page.locator('.onboarding .btn-ghost').click();
      await page.waitForTimeout(500);
      await shoot('home');
      for (const [view, name] of [
        [1, 'games'],
        [2, 'leaders'],
        [3, 'profile'],
      ] as const) {
        await page.locator('.bottom-bar button').nth(view).click();
        await page.waitForTimeout(1200);
        await shoot(name);
      }
      await page.locator('.profile-actions .btn').first().click();
      await shoot('settings');
      await page.locator('.bottom-bar button').nth(2).click();
      await page.locator('.leaders-tab').nth(1).click();
      await page.locator('.game-champs').first().waitFor();
      await shoot('leaders-games');
      await page.locator('.bottom-bar button').nth(0).click();
    }
    expect(errors).toEqual([]);
    await context.close();
  });
});
