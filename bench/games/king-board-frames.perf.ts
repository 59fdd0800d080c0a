// King Board's frames while the computer thinks at its strongest: automatic play against the hard level
// in the hub harness, with the engine in its worker and then on the page's thread, side by side. Gaps
// between animation frames show what a person sees: a thread busy searching draws nothing.
import { afterAll, beforeAll, it } from 'vitest';
import { hub, startGameStage, type GameStage } from '../../ui/tests/e2e/support/game-harness';
import { percentile } from './stats';

const PLAY_S = Number(process.env.BENCH_SECONDS ?? 20);

let stage: GameStage;

beforeAll(async () => {
  stage = await startGameStage();
});

afterAll(async () => {
  await stage?.close();
});


it('king-board frames while the engine thinks', async () => {
  const rows: string[] = [];
  for (const [label, query] of [['worker', ''], ['main thread', '&engine=main-thread']]) {
    const { page, frame } = await stage.open('king-board', { query: `autoplay=1&seed=1&rounds=0&level=hard${query}` });
    await hub.waitFor(page, 'game:ready', 15_000);
    await frame.evaluate(() => {
      const w = window as unknown as { __gaps: number[] };
      w.__gaps = [];
      let last = performance.now();
      const tick = (time: number) => {
        w.__gaps.push(time - last);
        last = time;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.waitForTimeout(PLAY_S * 1000);
    const gaps = (await frame.evaluate(() => (window as unknown as { __gaps: number[] }).__gaps)).sort((a, b) => a - b);
    const engine = await frame.evaluate(() => document.documentElement.dataset.engine);
    await page.close();
    rows.push(
      `${label.padEnd(12)} (${engine})  ${(gaps.length / PLAY_S).toFixed(1).padStart(5)} frames/s  gap median ${percentile(gaps, 0.5).toFixed(1)} ms` +
        `  p95 ${percentile(gaps, 0.95).toFixed(1)} ms  longest ${gaps[gaps.length - 1].toFixed(0)} ms`,
    );
  }
  console.log(`\n== king-board against the hard level, ${PLAY_S} s each: gaps between frames`);
  for (const row of rows) console.log(row);
});
