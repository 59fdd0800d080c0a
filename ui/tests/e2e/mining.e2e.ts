import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type DevnetStack, signInAndApprove, startDevnetStack } from './support/devnet-stack';
import { launchChromium, watchPageErrors } from './support/browser';

const shots = resolve(__dirname, '../../test-results');

let stack: DevnetStack;
let browser: Browser;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  stack = await startDevnetStack(['--epoch-seconds', '120']);
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await stack?.close();
});

const tapSum = async (name: string) => Number((await stack.wallet(name)).miner?.tapSum ?? 0);

async function until<T>(what: string, probe: () => Promise<T | null | undefined | false>, ms: number): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}\n${stack.log().slice(-2000)}`);
    await new Promise((r) => setTimeout(r, 500));
  }
}

describe('mining in the browser against devnet', () => {
  it('starts from the panel, gets sessions credited on the network, shows claims, and stops', async () => {
    const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
    const page = await context.newPage();
    const errors = watchPageErrors(page);
    await signInAndApprove(page, stack.origin, 'alice');
    await page.locator('.mine-label', { hasText: 'Start mining' }).waitFor();
    await page.locator('.epoch-card').waitFor();
    await page.screenshot({ path: resolve(shots, 'mining-panel-idle.png') });

    await page.locator('.mine-button').click();
    await page.locator('.mine-label', { hasText: 'Stop mining' }).waitFor({ timeout: 30_000 });
    const credited = await until('taps credited on devnet', async () => (await tapSum('alice')) > 0 && tapSum('alice'), 60_000);
    expect(credited).toBeGreaterThan(0);
    // The countdown runs while a session runs ("—" in the short gaps between sessions).
    await page.locator('.mine-countdown', { hasText: /^\d:\d\d$/ }).waitFor({ timeout: 30_000 });
    await page.screenshot({ path: resolve(shots, 'mining-panel-mining.png') });

    // A claim after the session's end, verified by the chain read that follows it.
    await page.getByRole('button', { name: /Transactions/ }).click();
    await page.locator('.tx-row').first().waitFor({ timeout: 60_000 });
    await page.screenshot({ path: resolve(shots, 'mining-transactions.png'), fullPage: true });

    await page.locator('.mine-button').click();
    await page.locator('.mine-label', { hasText: 'Start mining' }).waitFor({ timeout: 30_000 });
    const afterStop = await tapSum('alice');
    await new Promise((r) => setTimeout(r, 20_000));
    expect(await tapSum('alice')).toBe(afterStop);
    expect(errors).toEqual([]);
    await context.close();
  }, 240_000);
});
