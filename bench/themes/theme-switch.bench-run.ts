import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { expect, it } from 'vitest';
import { launchChromium } from '../../ui/tests/e2e/support/browser';
import { startStaticServer } from '../../ui/tests/e2e/support/static-server';
import { APP_ID } from '../../ui/src/base/constants';
import { THEMES } from '../../ui/src/base/theme/theme-table';

const dist = resolve(__dirname, '../../ui/dist');
const SWITCHES = 20;
// Long enough for the hover transitions a switch may start to run out.
const SETTLE_MS = 400;

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (n: number) => `${n.toFixed(2)} ms`;

interface Switch {
  id: string;
  /** setTheme to the end of the frame that shows it. */
  toPainted: number;
  /** The synchronous part: the store, its subscribers and the style writes. */
  script: number;
  /** Main-thread work and style recalculations from the switch until things settle (Chromium's counters). */
  work: number;
  recalcs: number;
  firstVisit: boolean;
}

it('theme switch and font bytes', async () => {
  const server = await startStaticServer(dist);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 420, height: 780 } });
    const ids = THEMES.map((t) => t.id);
    // A play-only session restores straight into the hub without a network; the day's cookie and the
    // gift are seen, so that nothing covers the home view, and every theme is granted.
    await page.addInitScript(
      ({ appId, ids }) => {
        localStorage.setItem('appid_migrated', appId);
        localStorage.setItem('lastWalletName', 'bench');
        localStorage.setItem('playOnlyMode', '1');
        localStorage.setItem('tq:gift-arcade-seen', '1');
        localStorage.setItem('fortune_cookie_shown_date', new Date().toISOString().slice(0, 10));
        localStorage.setItem('tapquarry-theme', JSON.stringify({ state: { selected: 'classic', unlockedExtras: ids }, version: 0 }));
      },
      { appId: APP_ID, ids },
    );
    await page.goto(`${server.origin}/`);
    await page.waitForSelector('.home-head');
    await page.waitForTimeout(1500);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const counters = async () => {
      const { metrics } = (await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
      const value = (name: string) => metrics.find((m) => m.name === name)?.value ?? 0;
      return { work: value('TaskDuration') * 1000, recalcs: value('RecalcStyleCount') };
    };

    const switches: Switch[] = [];
    const visited = new Set(['classic']);
    for (let i = 0; i < SWITCHES; i++) {
      const id = ids[(i + 1) % ids.length];
      const before = await counters();
      // Through the store exactly as another window's choice arrives: setTheme, then the frame after
      // it is painted (a message posted from the next animation frame runs once that frame is done).
      const timing = await page.evaluate((id) => {
        const newValue = JSON.stringify({ state: { selected: id, unlockedExtras: [] }, version: 0 });
        localStorage.setItem('tapquarry-theme', newValue);
        const painted = new Promise<number>((done) => {
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => done(performance.now());
            channel.port2.postMessage(0);
          });
        });
        const start = performance.now();
        window.dispatchEvent(new StorageEvent('storage', { key: 'tapquarry-theme', newValue }));
        const script = performance.now() - start;
        if (document.documentElement.dataset.theme !== id) throw new Error(`the switch to ${id} did not apply`);
        return painted.then((end) => ({ toPainted: end - start, script }));
      }, id);
      await page.waitForTimeout(SETTLE_MS);
      const after = await counters();
      switches.push({ id, ...timing, work: after.work - before.work, recalcs: after.recalcs - before.recalcs, firstVisit: !visited.has(id) });
      visited.add(id);
    }

    const fontsDir = join(dist, 'fonts/woff2');
    const fontFiles = readdirSync(fontsDir).filter((f) => f.endsWith('.woff2'));
    const fontBytes = fontFiles.reduce((sum, f) => sum + statSync(join(fontsDir, f)).size, 0);
    const painted = switches.map((s) => s.toPainted);
    const later = switches.filter((s) => !s.firstVisit).map((s) => s.toPainted);
    const first = switches.filter((s) => s.firstVisit).map((s) => s.toPainted);
    const report = [
      '== themes',
      `theme switch to next painted frame: median ${ms(median(painted))}, max ${ms(Math.max(...painted))} over ${painted.length} switches (target < 16 ms)`,
      `  first switch to a theme (its fonts load): median ${ms(median(first))} (${first.length}); later switches: median ${ms(median(later))} (${later.length})`,
      `  script in the switch: median ${ms(median(switches.map((s) => s.script)))}; main-thread work in the ${SETTLE_MS} ms from the switch: median ${ms(median(switches.map((s) => s.work)))}, ${median(switches.map((s) => s.recalcs))} style recalculations`,
      `woff2 packaged: ${fontFiles.length} files, ${fontBytes} bytes (${(fontBytes / 1024).toFixed(1)} KiB)`,
    ];
    process.stdout.write(`\n${report.join('\n')}\n`);
    expect(switches).toHaveLength(SWITCHES);
  } finally {
    await browser.close();
    await server.close();
  }
});
