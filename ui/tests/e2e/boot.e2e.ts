import { existsSync, mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from './support/browser';
import { startStaticServer, type StaticServer } from './support/static-server';

const dist = resolve(__dirname, '../../dist');
const shots = resolve(__dirname, '../../test-results');

let server: StaticServer;
let browser: Browser;

beforeAll(async () => {
  if (!existsSync(resolve(dist, 'index.html'))) throw new Error('ui/dist is missing: run `npm run build` first');
  mkdirSync(shots, { recursive: true });
  server = await startStaticServer(dist);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

function watchErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('console', (msg) => {
    if (msg.type() !== 'error') return;
    // This suite serves the UI alone: the server it polls (the update check) is not started here.
    const failedLoad = msg.text().startsWith('Failed to load resource: net::');
    if (failedLoad && !msg.location().url.startsWith(server.origin)) return;
    errors.push(msg.text());
  });
  page.on('pageerror', (err) => errors.push(err.message));
  return errors;
}

describe('first start in a browser', () => {
  it('boots to the sign-in screen in English, then Russian after switching', async () => {
    const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
    const page = await context.newPage();
    const errors = watchErrors(page);
    await page.goto(`${server.origin}/`);
    const signIn = page.locator('[data-screen="sign-in"]');
    await signIn.waitFor();
    expect(await signIn.getByText('Wallet Name', { exact: true }).count()).toBe(1);
    expect(await page.title()).toBe('Tapquarry — Brenvale');
    expect(await page.evaluate(() => localStorage.getItem('appid_migrated'))).toBe(
      '0x0000000000000000000000000000000000000000000000000000000000000007',
    );
    await page.screenshot({ path: resolve(shots, 'sign-in-en.png') });

    await page.getByRole('button', { name: 'RU' }).click();
    await signIn.getByText('Имя кошелька', { exact: true }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem('bv_locale'))).toBe('ru');

    await page.reload();
    await page.locator('[data-screen="sign-in"]').getByText('Имя кошелька', { exact: true }).waitFor();
    await page.screenshot({ path: resolve(shots, 'sign-in-ru.png') });
    expect(errors).toEqual([]);
    await context.close();
  });

  it.each([
    ['a click', (page: Page) => page.mouse.click(10, 10)],
    ['a key', (page: Page) => page.keyboard.press('Shift')],
  ])('starts sound on the first input (%s), with no audio context running before it', async (_name, input) => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = watchErrors(page);
    await page.addInitScript(() => {
      const contexts: AudioContext[] = [];
      (window as unknown as { __audioContexts: AudioContext[] }).__audioContexts = contexts;
      window.AudioContext = class extends AudioContext {
        constructor(options?: AudioContextOptions) {
          super(options);
          contexts.push(this);
        }
      };
    });
    const states = () => page.evaluate(() => (window as unknown as { __audioContexts: AudioContext[] }).__audioContexts.map((c) => c.state));
    await page.goto(`${server.origin}/`);
    await page.locator('[data-screen="sign-in"]').waitFor();
    // The context is made at the first input (or, if made earlier, stays suspended until then).
    expect((await states()).every((state) => state === 'suspended')).toBe(true);
    await input(page);
    await expect.poll(async () => (await states()).includes('running')).toBe(true);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('over plain http on a non-loopback name says the page needs a secure connection, in English and Russian', async () => {
    const port = new URL(server.origin).port;
    // Any name but a loopback one makes plain http an insecure page without WebCrypto.
    const insecureBrowser = await launchChromium([`--host-resolver-rules=MAP tapquarry.test 127.0.0.1`]);
    try {
      const page = await insecureBrowser.newPage({ viewport: { width: 420, height: 780 } });
      const errors = watchErrors(page);
      await page.goto(`http://tapquarry.test:${port}/`);
      expect(await page.evaluate(() => window.isSecureContext)).toBe(false);
      const notice = page.locator('[data-notice="secure-connection"]');
      await notice.getByText('Secure connection needed').waitFor();
      await page.locator('input[name="wallet"]').fill('demo');
      expect(await page.getByRole('button', { name: 'Start Mining' }).isDisabled()).toBe(true);
      expect(await page.getByRole('button', { name: 'Play without mining' }).isEnabled()).toBe(true);
      await page.screenshot({ path: resolve(shots, 'sign-in-insecure-en.png') });
      await page.getByRole('button', { name: 'RU' }).click();
      await notice.getByText('Нужно защищённое соединение').waitFor();
      await page.screenshot({ path: resolve(shots, 'sign-in-insecure-ru.png') });
      expect(errors).toEqual([]);
    } finally {
      await insecureBrowser.close();
    }
  });

  it('shows the migration notice for data of another application identifier', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = watchErrors(page);
    await page.addInitScript(() => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('lastWalletName', 'alice');
        localStorage.setItem('appid_migrated', '0x01');
      }
    });
    await page.goto(`${server.origin}/`);
    await page.getByText('Mining Keys Update').waitFor();
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.locator('[data-screen="sign-in"]').waitFor();
    expect(await page.evaluate(() => localStorage.getItem('lastWalletName'))).toBeNull();
    expect(errors).toEqual([]);
    await context.close();
  });

  it('inside the host drops a worker left by the browser deployment and reloads exactly once', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = watchErrors(page);
    await page.goto(`${server.origin}/`);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    expect(await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((r) => r.length))).toBe(1);

    // From now on every document of this tab sees a host bridge, as the desktop host injects it.
    await page.addInitScript(() => {
      const loads = Number(sessionStorage.getItem('loads') ?? '0') + 1;
      sessionStorage.setItem('loads', String(loads));
      const calls: string[] = [];
      (window as unknown as { __hostCalls: string[] }).__hostCalls = calls;
      (window as unknown as { __TAPQUARRY_HOST__: unknown }).__TAPQUARRY_HOST__ = {
        invoke: (command: string) => {
          calls.push(command);
          return Promise.resolve(null);
        },
        listen: () => Promise.resolve(() => {}),
      };
    });
    await page.reload();
    await page.waitForFunction(() => sessionStorage.getItem('loads') === '2');
    await page.locator('[data-screen="sign-in"]').waitFor();
    await page.waitForTimeout(500);
    expect(await page.evaluate(() => sessionStorage.getItem('loads'))).toBe('2');
    expect(await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((r) => r.length))).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __hostCalls: string[] }).__hostCalls)).toContain('window_ready');
    expect(errors).toEqual([]);
    await context.close();
  });
});
