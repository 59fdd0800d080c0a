import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDevnetStack, type DevnetStack } from './support/devnet-stack';
import { launchChromium, watchPageErrors } from './support/browser';

const shots = resolve(__dirname, '../../test-results');

let stack: DevnetStack;
let browser: Browser;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  stack = await startDevnetStack();
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await stack?.close();
});

async function newPage(): Promise<{ context: BrowserContext; page: Page; errors: string[] }> {
  const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
  const page = await context.newPage();
  return { context, page, errors: watchPageErrors(page) };
}

/** The stored wallet record exactly as IndexedDB holds it. */
function rawWalletRecord(page: Page, walletName: string): Promise<unknown> {
  return page.evaluate(
    (name) =>
      new Promise((ok, fail) => {
        const open = indexedDB.open('MiningApp');
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('wallet_data').objectStore('wallet_data').get(name);
          get.onsuccess = () => ok(get.result ?? null);
          get.onerror = () => fail(get.error);
        };
      }),
    walletName,
  );
}

async function signInAs(page: Page, name: string, shot?: string): Promise<void> {
  await page.goto(`${stack.origin}/`);
  const form = page.locator('[data-screen="sign-in"]');
  await form.waitFor();
  await form.locator('input[name="wallet"]').fill(name);
  if (shot) await page.screenshot({ path: resolve(shots, shot) });
  await form.getByRole('button', { name: 'Start Mining' }).click();
}

describe('sign-in against devnet', () => {
  it('takes a wallet name through the wallet link to an authorised, restorable session', async () => {
    const { context, page, errors } = await newPage();
    await signInAs(page, '  Demo ', 'sign-in-wallet-name.png');

    const confirm = page.locator('[data-screen="wallet-confirm"]');
    await confirm.waitFor({ timeout: 20_000 });
    await confirm.locator('svg.si-qr').waitFor();
    expect(await confirm.getByText('Step 2 of 2').count()).toBe(1);
    expect(await confirm.getByRole('button', { name: 'Copy link' }).count()).toBe(1);
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('minerAddressCache') ?? '{}'))).toHaveProperty('demo');
    await page.screenshot({ path: resolve(shots, 'sign-in-waiting.png') });

    // The wallet side: open the link as a person would and press the page's own confirm button.
    const [walletPage] = await Promise.all([context.waitForEvent('page'), confirm.getByRole('button', { name: 'Open in browser' }).click()]);
    await walletPage.waitForLoadState();
    expect(walletPage.url()).toContain('/deeplinks/wallet/set-mining-keys?payload=');
    await walletPage.getByRole('heading', { name: 'Register mining key' }).waitFor();
    await walletPage.screenshot({ path: resolve(shots, 'sign-in-wallet-page.png') });
    await walletPage.getByRole('button', { name: 'Confirm' }).click();
    await walletPage.getByRole('heading', { name: 'Mining key registered' }).waitFor();
    await walletPage.screenshot({ path: resolve(shots, 'sign-in-wallet-registered.png') });
    await walletPage.close();

    await page.bringToFront();
    // Returning to the page may already confirm by itself; otherwise the user presses the button.
    const button = confirm.getByRole('button', { name: "I've confirmed in Wallet" });
    if (await button.isVisible().catch(() => false)) await button.click().catch(() => {});
    await page.waitForFunction(() => localStorage.getItem('lastWalletName') === 'demo', undefined, { timeout: 20_000 });
    await confirm.waitFor({ state: 'detached' });
    await page.getByText('demo', { exact: true }).waitFor();
    await page.screenshot({ path: resolve(shots, 'sign-in-authorised.png') });

    const record = (await rawWalletRecord(page, 'demo')) as { user: { isAuthorized: boolean; miningKeys: { public: string; secret: string } } };
    expect(record.user.isAuthorized).toBe(true);
    expect(record.user.miningKeys.secret).not.toMatch(/^[0-9a-f]{64}$/i);
    const hexRuns = JSON.stringify(record).match(/[0-9a-f]{64}/gi) ?? [];
    // Only the public key and the miner address may appear as 64 hex digits.
    expect(hexRuns.every((run) => run === record.user.miningKeys.public || JSON.stringify(record).includes(`0:${run}`))).toBe(true);

    const lookups: string[] = [];
    page.on('request', (req) => {
      if ((req.postData() ?? '').includes('MinerAddressByWalletName')) lookups.push(req.url());
    });
    // The main application binds the token reporter, which tells the server the wallet's address.
    const reported = page.waitForRequest((req) => req.url().endsWith('/api/miner/report-wallet-addr'));
    await page.reload();
    await reported;
    await page.getByText('demo', { exact: true }).waitFor();
    expect(await page.locator('[data-screen="sign-in"], [data-screen="wallet-confirm"]').count()).toBe(0);
    expect(lookups).toEqual([]);
    await page.screenshot({ path: resolve(shots, 'sign-in-restored.png') });
    expect(errors).toEqual([]);
    await context.close();
  });

  it('plays without mining', async () => {
    const { context, page, errors } = await newPage();
    await page.goto(`${stack.origin}/`);
    const form = page.locator('[data-screen="sign-in"]');
    await form.locator('input[name="wallet"]').fill('Guest');
    await form.getByRole('button', { name: 'Play without mining' }).click();
    await page.getByText('Play Mode').waitFor();
    expect(await page.evaluate(() => [localStorage.getItem('playOnlyMode'), localStorage.getItem('lastWalletName')])).toEqual(['1', 'guest']);
    await page.screenshot({ path: resolve(shots, 'sign-in-play-only.png') });
    await page.reload();
    await page.getByText('Play Mode').waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });

  it('asks for the miner address of a wallet the network does not know', async () => {
    const { context, page, errors } = await newPage();
    await signInAs(page, 'nobody-here');
    const addressForm = page.locator('[data-screen="miner-address"]');
    await addressForm.waitFor({ timeout: 20_000 });
    expect(await addressForm.getByText('Wallet: nobody-here').count()).toBe(1);
    // The network answered: the wallet does not exist, which is not the name service being away.
    expect(await addressForm.getByText('Wallet not found', { exact: true }).count()).toBe(1);
    const input = addressForm.locator('input[name="minerAddress"]');
    await input.fill('0:1234');
    await input.press('Enter');
    await addressForm.getByText('Enter a valid address: 0:followed by 64 hex characters').waitFor();
    await page.screenshot({ path: resolve(shots, 'sign-in-miner-address.png') });
    await input.fill(`0:${'ab'.repeat(32)}`);
    await addressForm.getByText('✓ Valid address format').waitFor();
    await addressForm.getByRole('button', { name: 'Continue' }).click();
    await page.locator('[data-screen="wallet-confirm"] svg.si-qr').waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });
});
