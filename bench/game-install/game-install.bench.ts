// Installation of the catalog's largest bundle in Chromium into each form of the game file store
// (Cache Storage as in a browser, IndexedDB as in the desktop host), next to its floor (fetch and the
// bundle reader with all its checks, nothing stored) in the same page, and the time from opening a
// game's frame to its game:ready.
import { execSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { expect, it } from 'vitest';
import { launchChromium } from '../../ui/tests/e2e/support/browser';
import { startDevnetStack } from '../../ui/tests/e2e/support/devnet-stack';
import type { GameCatalogEntry } from '../../ui/src/games/types';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 40);
const DETAIL_ROUNDS = 7;
const SETTLE_MS = 100;
const quantile = (xs: number[], q: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];
const median = (xs: number[]) => quantile(xs, 0.5);
const ms = (x: number) => `${x.toFixed(1)} ms`;
const load = () => execSync('uptime').toString().trim().replace(/^.*load/, 'load');

type BenchWindow = {
  bench: {
    floor(url: string): Promise<number>;
    fetchThenRead(url: string): Promise<number>;
    install(entry: unknown, store: 'cache' | 'idb'): Promise<number>;
    steps(url: string, id: string): Promise<{ fetch: number; unzip: number; cache: number; idb: number }>;
    launch(id: string, gamesOrigin: string): Promise<number>;
  };
};

async function buildPage(): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), 'bench-game-install-'));
  await build({
    root: resolve(__dirname, 'page'),
    base: '/',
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
  // devnet serves the page itself, so it is a page of devnet's origin like the hub: the bundles are
  // same-origin requests and the games origin is framed as from the hub.
  const stack = await startDevnetStack(['--ui-dir', pageDir], { withUi: false });
  const browser = await launchChromium();
  try {
    const catalog = (await (await fetch(`${stack.origin}/api/games`)).json()) as { games: GameCatalogEntry[] };
    const largest = catalog.games.reduce((a, b) => (b.bundleSize > a.bundleSize ? b : a));
    const game = catalog.games.filter((g) => !g.trackCount).reduce((a, b) => (b.bundleSize > a.bundleSize ? b : a));

    const page = await browser.newPage();
    await page.goto(`${stack.origin}/index.html`);
    await page.waitForFunction(() => 'bench' in window);

    const url = largest.bundleUrl;
    const runFloor = () => page.evaluate((u) => (window as never as BenchWindow).bench.floor(u), url);
    const runInstall = (store: 'cache' | 'idb') =>
      page.evaluate(([e, s]) => (window as never as BenchWindow).bench.install(e, s), [largest, store] as const);
    await runFloor(); // warm-up
    await runInstall('cache');
    await runInstall('idb');

    const loadBefore = load();
    // Each round measures the three side by side; the order turns each round so that no side always
    // runs first or after the same one.
    const runFetchThenRead = () => page.evaluate((u) => (window as never as BenchWindow).bench.fetchThenRead(u), url);
    const runs = { floor: runFloor, cache: () => runInstall('cache'), idb: () => runInstall('idb'), sequential: runFetchThenRead };
    const times: Record<keyof typeof runs, number[]> = { floor: [], cache: [], idb: [], sequential: [] };
    const overhead: Record<'cache' | 'idb', number[]> = { cache: [], idb: [] };
    const launch: number[] = [];
    const steps: { fetch: number; unzip: number; cache: number; idb: number }[] = [];
    const names = Object.keys(runs) as (keyof typeof runs)[];
    for (let i = 0; i < ROUNDS; i += 1) {
      const round: Partial<Record<keyof typeof runs, number>> = {};
      for (let k = 0; k < names.length; k += 1) {
        const name = names[(i + k) % names.length];
        // The browser finishes the last run's clean-up (removed files, freed buffers) before the next starts.
        await page.waitForTimeout(SETTLE_MS);
        round[name] = await runs[name]();
        times[name].push(round[name]);
      }
      for (const store of ['cache', 'idb'] as const) overhead[store].push((round[store]! - round.floor!) / round.floor!);
    }
    for (let i = 0; i < DETAIL_ROUNDS; i += 1) {
      steps.push(await page.evaluate(([u, id]) => (window as never as BenchWindow).bench.steps(u, id), [url, largest.id] as const));
      launch.push(await page.evaluate(([id, origin]) => (window as never as BenchWindow).bench.launch(id, origin), [game.id, stack.gamesOrigin] as const));
    }
    const pct = (x: number) => `${(x * 100).toFixed(0)}%`;
    const spread = (xs: number[], as: (x: number) => string) => `[${as(quantile(xs, 0.25))}, ${as(quantile(xs, 0.75))}]`;
    const line = (label: string, store: 'cache' | 'idb') => {
      const o = overhead[store];
      const over = (q: number) => pct(quantile(times[store], q) / quantile(times.floor, q) - 1);
      return `${label} ${ms(median(times[store]))} ${spread(times[store], ms)}   over the floor: ${over(0.5)} (fastest quarter ${over(0.25)}, fastest tenth ${over(0.1)}; round by round ${pct(median(o))} ${spread(o, pct)})`;
    };
    process.stdout.write(
      [
        `== game-install (${largest.id}, ${(largest.bundleSize / 1024).toFixed(0)} KB, ${ROUNDS} rounds; medians, [middle half] of the rounds; target ≤ 30% over the floor)`,
        `${loadBefore} (before)`,
        `floor (download read and checked as installed, nothing stored)  ${ms(median(times.floor))} ${spread(times.floor, ms)}`,
        line('installBundle to ready, Cache Storage (browser)          ', 'cache'),
        line('installBundle to ready, IndexedDB (desktop host)         ', 'idb'),
        `fetch, then read (no overlap)                                   ${ms(median(times.sequential))} ${spread(times.sequential, ms)}   ` +
          `Cache Storage ${pct(median(times.cache) / median(times.sequential) - 1)} over it, IndexedDB ${pct(median(times.idb) / median(times.sequential) - 1)}`,
        `where the time goes, step by step on one download: fetch ${ms(median(steps.map((x) => x.fetch)))}, ` +
          `read ${ms(median(steps.map((x) => x.unzip)))}, store in Cache Storage ${ms(median(steps.map((x) => x.cache)))}, ` +
          `in IndexedDB ${ms(median(steps.map((x) => x.idb)))}`,
        ...(['cache', 'idb'] as const).map((store) => {
          const share = steps.map((x) => x[store] / (x.fetch + x.unzip));
          return `  storing alone in ${store === 'cache' ? 'Cache Storage' : 'IndexedDB    '} as a share of fetch + read: ${pct(median(share))} ${spread(share, pct)}`;
        }),
        `launch to game:ready (${game.id})        ${ms(median(launch))}`,
        `${load()} (after)`,
        '',
      ].join('\n'),
    );
    expect(times.cache).toHaveLength(ROUNDS);
  } finally {
    await browser.close();
    await stack.close();
    rmSync(pageDir, { recursive: true, force: true });
  }
}, 300_000);
