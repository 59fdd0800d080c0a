// The offline worker of the browser deployment, in Chromium against devnet's copy of the UI. The page
// is opened under a non-loopback name (mapped to devnet and treated as secure), since on loopback
// names the worker leaves everything but game files alone. "Offline" is devnet stopped.
import { appendFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from './support/browser';
import { freePort, startDevnetStack, type DevnetStack } from './support/devnet-stack';

const HOST = 'tapquarry.test';

let stack: DevnetStack;
let browser: Browser;
let page: Page;
let origin: string;

/** What the page's fetch of a path answers: status and text. */
const fetchText = (path: string) =>
  page.evaluate(async (p) => {
    const res = await fetch(p);
    return { status: res.status, text: await res.text() };
  }, path);

const cacheNames = () => page.evaluate(() => caches.keys());

async function answer502(port: number): Promise<Server> {
  const server = createServer((_, res) => {
    res.writeHead(502, { 'Content-Type': 'text/html' });
    res.end('<h1>Bad gateway</h1>');
  });
  await new Promise<void>((ok) => server.listen(port, '127.0.0.1', ok));
  return server;
}

beforeAll(async () => {
  const port = await freePort();
  origin = `http://${HOST}:${port}`;
  stack = await startDevnetStack(['--allow-origin', origin], { port });
  browser = await launchChromium([`--host-resolver-rules=MAP ${HOST} 127.0.0.1`, `--unsafely-treat-insecure-origin-as-secure=${origin}`]);
  page = await browser.newPage();
  await page.goto(`${origin}/`);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((ok) => navigator.serviceWorker.addEventListener('controllerchange', ok, { once: true }));
    }
  });
  // What the game library leaves behind, with bodies that differ from the server's copies; and two
  // caches an older version of the app left.
  await page.evaluate(async () => {
    const game = await caches.open('tapquarry-game-star-tap');
    await game.put('/game-files/star-tap/manifest.json', new Response('{"from":"cache"}', { headers: { 'Content-Type': 'application/json' } }));
    const music = await caches.open('tapquarry-game-music-pack');
    await music.put('/game-files/music-pack/track-1.mp3', new Response('cached-audio', { headers: { 'Content-Type': 'audio/mpeg' } }));
    await caches.open('mining-app-v17');
    await caches.open('leftover');
  });
  // A visit under the worker's control fills the shell cache with the page and its assets.
  await page.reload();
  await page.locator('[data-screen]').first().waitFor();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await stack?.close();
});

describe('offline service worker', () => {
  it('answers game files from the game cache, query ignored, and audio from the network first', async () => {
    expect(await fetchText('/game-files/star-tap/manifest.json?x=1')).toEqual({ status: 200, text: '{"from":"cache"}' });
    const track = await page.evaluate(async () => (await (await fetch('/game-files/music-pack/track-1.mp3')).arrayBuffer()).byteLength);
    expect(track).toBeGreaterThan(10_000); // the server's file, not the cached 12 bytes
    const miss = await fetchText('/game-files/star-tap/game.js');
    expect(miss.status).toBe(200);
    expect(miss.text).toContain('game:ready');
  });

  it('starts the app and serves installed files with the network gone', async () => {
    await stack.stop();
    await page.reload();
    await page.locator('[data-screen]').first().waitFor();
    expect(await fetchText('/game-files/star-tap/manifest.json')).toEqual({ status: 200, text: '{"from":"cache"}' });
    expect(await fetchText('/game-files/music-pack/track-1.mp3')).toEqual({ status: 200, text: 'cached-audio' });
    expect(await fetchText('/game-files/star-tap/missing.js')).toEqual({
      status: 504,
      text: 'Game file not found (offline): /game-files/star-tap/missing.js',
    });
    expect(await fetchText('/game-files/music-pack/track-9.mp3')).toEqual({ status: 504, text: 'Audio offline' });
    expect(await fetchText('/api/games')).toEqual({ status: 503, text: 'Offline' });
    // Without a game id it is no game file: the general rule answers.
    expect(await fetchText('/game-files/')).toEqual({ status: 503, text: 'Offline' });
  });

  it('shows a 502 page as it came without replacing the stored start page', async () => {
    const port = Number(new URL(origin).port);
    const gateway = await answer502(port);
    try {
      const reply = await page.goto(`${origin}/`);
      expect(reply?.status()).toBe(502);
      expect(await page.textContent('h1')).toBe('Bad gateway');
    } finally {
      await new Promise((ok) => gateway.close(ok));
    }
    await page.goto(`${origin}/`);
    await page.locator('[data-screen]').first().waitFor();
  });

  it('keeps the game caches and drops the other old caches when a new worker takes over', async () => {
    await stack.restart();
    appendFileSync(join(stack.uiDir, 'sw.js'), '\n// next version\n');
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const changed = new Promise((ok) => navigator.serviceWorker.addEventListener('controllerchange', ok, { once: true }));
      await registration!.update();
      await changed;
    });
    await expect.poll(cacheNames, { timeout: 10_000 }).toEqual(
      expect.not.arrayContaining(['mining-app-v17', 'leftover']),
    );
    expect((await cacheNames()).sort()).toEqual(['mining-app-v18', 'tapquarry-game-music-pack', 'tapquarry-game-star-tap']);
  });
});
