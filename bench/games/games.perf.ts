// Plays each game automatically in the hub harness and prints its figures side by side.
import { afterAll, beforeAll, it } from 'vitest';
import { frameTimesSince, framesSoFar, GAMES, startGameStage, type GameStage } from '../../ui/tests/e2e/support/game-harness';
import { percentile } from './stats';

const PLAY_S = Number(process.env.BENCH_SECONDS ?? 120);
const EARLY_S = 10;
const chosen = process.env.GAMES?.split(',') ?? GAMES.map((g) => g.id);

let stage: GameStage;

beforeAll(async () => {
  stage = await startGameStage();
});

afterAll(async () => {
  await stage?.close();
});

const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

it('games', async () => {
  const catalog = (await (await fetch(`${stage.devnet.origin}/api/games`)).json()) as { games: { id: string; bundleSize: number }[] };
  const rows: string[] = [];
  for (const game of GAMES.filter((g) => chosen.includes(g.id))) {
    const bundle = catalog.games.find((g) => g.id === game.id)?.bundleSize ?? NaN;
    const { page, frame } = await stage.open(game.id, { query: 'autoplay=1&seed=1&rounds=0' });
    const cdp = await stage.context.newCDPSession(page);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize;
    };
    await sleep(EARLY_S * 1000);
    const early = await heap();
    const firstFrame = await framesSoFar(frame);
    await sleep((PLAY_S - EARLY_S) * 1000);
    const late = await heap();
    const times = (await frameTimesSince(frame, firstFrame)).sort((a, b) => a - b);
    await page.close();
    const growth = ((late - early) / early) * 100;
    rows.push(
      `${game.id.padEnd(12)} bundle ${kb(bundle).padStart(9)} / ${kb(game.announcedBytes).padStart(10)} ${bundle <= game.announcedBytes ? 'ok  ' : 'OVER'}` +
        `  frame median ${percentile(times, 0.5).toFixed(2)} ms  p95 ${percentile(times, 0.95).toFixed(2)} ms (${times.length} frames)` +
        `  heap ${kb(early)} → ${kb(late)} (${growth >= 0 ? '+' : ''}${growth.toFixed(1)} %)`,
    );
  }
  console.log(`\n== games: automatic play ${PLAY_S} s each, heap after ${EARLY_S} s vs at the end; targets p95 <= 8 ms, heap < +10 %, bundle <= announced`);
  for (const row of rows) console.log(row);
});
