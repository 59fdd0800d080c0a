import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import jsQR from 'jsqr';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from './support/browser';
import { dismissHubWelcome, signInAndApprove, startDevnetStack, type DevnetStack } from './support/devnet-stack';

// One of the wallets devnet starts with.
const WALLET = 'bob';
const QR_SIDE = 480;

let stack: DevnetStack;
let shower: Browser;
let work: string;
let minerAddress: string;
let carrier: Page;

/** Profile → Settings, through the bottom bar and the profile's settings button. */
async function openSettings(page: Page): Promise<void> {
  await page.getByRole('navigation', { name: 'Main' }).getByRole('button', { name: 'Profile' }).click();
  await page.getByRole('button', { name: 'Settings', exact: true }).first().click();
  await page.getByRole('button', { name: 'Scan keys QR' }).waitFor();
}

async function playOnlySignIn(page: Page): Promise<void> {
  await page.goto(`${stack.origin}/`);
  const form = page.locator('[data-screen="sign-in"]');
  await form.locator('input[name="wallet"]').fill(WALLET);
  await form.getByRole('button', { name: 'Play without mining' }).click();
  await page.getByRole('navigation', { name: 'Main' }).waitFor({ timeout: 30_000 });
  await dismissHubWelcome(page, { onboarding: false });
}

/** The text inside the QR image, read the way a scanner would. */
function decodeQr(png: Buffer): string {
  const pngFile = join(work, 'read.png');
  writeFileSync(pngFile, png);
  const rgba = execFileSync('ffmpeg', ['-v', 'error', '-i', pngFile, '-vf', `scale=${QR_SIDE}:${QR_SIDE}`, '-f', 'rawvideo', '-pix_fmt', 'rgba', '-']);
  const found = jsQR(new Uint8ClampedArray(rgba), QR_SIDE, QR_SIDE);
  if (!found) throw new Error('QR not readable');
  return found.data;
}

/**
 * A few seconds of a camera pointed at the code: the screenshot enlarged to fill the height of a
 * 640 × 480 frame, on white, as Chromium's file-backed fake camera reads it (Y4M, 4:2:0).
 */
function cameraVideo(png: Buffer): string {
  const pngFile = join(work, 'shown.png');
  const video = join(work, 'camera.y4m');
  writeFileSync(pngFile, png);
  const frame = `scale=${QR_SIDE}:${QR_SIDE},pad=640:480:(ow-iw)/2:(oh-ih)/2:white,format=yuv420p`;
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-loop', '1', '-i', pngFile, '-t', '3', '-r', '10', '-vf', frame, video]);
  return video;
}

/** The imported profile ends authorised as the carrier's wallet: its settings show the same miner. */
async function expectAuthorisedAsCarrier(page: Page): Promise<void> {
  await page.getByText('Keys imported').waitFor();
  await page.locator('.kt-card').waitFor({ state: 'detached' });
  await expect.poll(() => page.locator(`.settings-row[title="${minerAddress}"]`).count(), { timeout: 30_000 }).toBe(1);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'tapquarry-key-transfer-'));
  stack = await startDevnetStack();
  shower = await launchChromium();
  const page = await (await shower.newContext({ viewport: { width: 420, height: 780 } })).newPage();
  await signInAndApprove(page, stack.origin, WALLET);
  minerAddress = String((await stack.wallet(WALLET)).minerAddress);
  await openSettings(page);
  carrier = page;
}, 180_000);

/** A code made now: the dialog stamps the time when it opens, and a code lives 60 s. */
async function freshQr(): Promise<Buffer> {
  await carrier.getByRole('button', { name: 'Show keys QR' }).click();
  await carrier.locator('svg[aria-label="Key transfer QR"]').waitFor();
  await expect.poll(() => carrier.locator('.kt-countdown').textContent()).toMatch(/Refreshes every 60s\. \d+s until refresh\./);
  const png = await carrier.locator('.kt-qr').screenshot();
  await carrier.getByRole('button', { name: 'Close' }).click();
  return png;
}

afterAll(async () => {
  await shower?.close();
  await stack?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe('key transfer between two profiles', () => {
  it('the shown code carries the wallet', async () => {
    const text = decodeQr(await freshQr());
    expect(text.startsWith('bren-keys:v1:')).toBe(true);
    const payload = JSON.parse(Buffer.from(text.slice('bren-keys:v1:'.length), 'base64url').toString('utf8'));
    expect(payload).toMatchObject({ wallet: WALLET, miner: minerAddress });
  });

  it('a second profile scans the shown code with its camera and is authorised as that wallet', async () => {
    const video = cameraVideo(await freshQr());
    const browser = await launchChromium(['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`]);
    try {
      const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
      await context.grantPermissions(['camera'], { origin: stack.origin });
      const page = await context.newPage();
      await playOnlySignIn(page);
      await openSettings(page);
      await page.getByRole('button', { name: 'Scan keys QR' }).click();
      await expectAuthorisedAsCarrier(page);
    } finally {
      await browser.close();
    }
  }, 120_000);

  it('without a camera the paste view imports the code text', async () => {
    const browser = await launchChromium();
    try {
      const page = await (await browser.newContext({ viewport: { width: 420, height: 780 } })).newPage();
      await page.addInitScript(() => {
        // This machine may or may not have a camera; this profile never does.
        Object.defineProperty(navigator, 'mediaDevices', {
          value: { getUserMedia: () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError')) },
        });
      });
      await playOnlySignIn(page);
      await openSettings(page);
      await page.getByRole('button', { name: 'Scan keys QR' }).click();
      await page.getByText('Camera not available: Permission denied. Use manual paste below.').waitFor();
      await page.getByPlaceholder('bren-keys:v1:…').fill(decodeQr(await freshQr()));
      await page.getByRole('button', { name: 'Import' }).click();
      await expectAuthorisedAsCarrier(page);
    } finally {
      await browser.close();
    }
  }, 120_000);
});
