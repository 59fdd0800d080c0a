// Installation of the catalog's largest bundle in Chromium, next to its floor (fetch + unzip, nothing
// stored) in the same page, and the time from opening a game's frame to its game:ready.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { expect, it } from 'vitest';
import { launchChromium } from '../../ui/tests/e2e/support/browser';
import { startDevnetStack } from '../../ui/tests/e2e/support/devnet-stack';
import type { GameCatalogEntry } from '../../ui/src/games/types';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 7);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number) => `${x.toFixed(1)} ms`;

async function buildPage(): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), 'bench-game-install-'));
  await build({
    root: resolve(__dirname, 'page'),
    base: '/bench/',
    configFile: false,
    logLevel: 'error',
    // The page sits outside ui/, so the one bare import it makes itself is pointed at ui's copy.
    resolve: { alias: { fflate: resolve(__dirname, '../../ui/node_modules/fflate/esm/browser.js') } },
    define: { __QUILL_SDK_DIGESTS__: '{}' },
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}

it('game-install', async () => {
  const pageDir = await buildPage();
  const stack = await startDevnetStack([], { withUi: false });
  const browser = await launchChromium();
  try {
    const catalog = (await (await fetch(`${stack.origin}/api/games`)).json()) as { games: GameCatalogEntry[] };
    const largest = catalog.games.reduce((a, b) => (b.bundleSize > a.bundleSize ? b : a));
    const game = catalog.games.filter((g) => !g.trackCount).reduce((a, b) => (b.bundleSize > a.bundleSize ? b : a));

    const page = await browser.newPage();
    // The bench page is served as if it were devnet's, so the bundles are same-origin requests.
    await page.route(`${stack.origin}/bench/**`, (route) => {
      const path = new URL(route.request().url()).pathname.replace(/^\/bench\/?/, '') || 'index.html';
      const type = path.endsWith('.js') ? 'text/javascript' : 'text/html';
      route.fulfill({ body: readFileSync(join(pageDir, path)), contentType: type });
    });
    await page.goto(`${stack.origin}/bench/index.html`);
    await page.waitForFunction(() => 'bench' in window);

    const floor: number[] = [];
    const install: number[] = [];
    const launch: number[] = [];
    const url = largest.bundleUrl;
    await page.evaluate((u) => (window as never as { bench: { floor(u: string): Promise<number> } }).bench.floor(u), url); // warm-up
    const runFloor = async () =>
      floor.push(await page.evaluate((u) => (window as never as { bench: { floor(u: string): Promise<number> } }).bench.floor(u), url));
    const runInstall = async () =>
      install.push(
        await page.evaluate((e) => (window as never as { bench: { install(e: unknown): Promise<number> } }).bench.install(e), largest),
      );
    for (let i = 0; i < ROUNDS; i += 1) {
      // Alternating which goes first keeps the browser's caches from favouring one side.
      if (i % 2 === 0) await runFloor().then(runInstall);
      else await runInstall().then(runFloor);
      launch.push(await page.evaluate((id) => (window as never as { bench: { launch(id: string): Promise<number> } }).bench.launch(id), game.id));
    }
    const f = median(floor);
    const s = median(install);
    process.stdout.write(
      [
        `== game-install (${largest.id}, ${(largest.bundleSize / 1024).toFixed(0)} KB, ${ROUNDS} rounds, medians)`,
        `floor (fetch + unzip, nothing stored)  ${ms(f)}`,
        `installBundle to ready                 ${ms(s)}`,
        `overhead of storing and progress       ${(((s - f) / f) * 100).toFixed(0)}% of the floor (target ≤ 30%)`,
        `launch to game:ready (${game.id})        ${ms(median(launch))}`,
        '',
      ].join('\n'),
    );
    expect(install).toHaveLength(ROUNDS);
  } finally {
    await browser.close();
    await stack.close();
    rmSync(pageDir, { recursive: true, force: true });
  }
}, 300_000);
