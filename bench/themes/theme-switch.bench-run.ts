import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { expect, it } from 'vitest';
import { launchChromium } from '../../ui/tests/e2e/support/browser';
import { startStaticServer } from '../../ui/tests/e2e/support/static-server';
import { APP_ID } from '../../ui/src/account/constants';
import { THEMES } from '../../ui/src/media/themes/theme-table';

const dist = resolve(__dirname, '../../ui/dist');
const SWITCHES = 20;

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

it('theme switch and font bytes', async () => {
  const server = await startStaticServer(dist);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 420, height: 780 } });
    // A play-only session restores straight into the hub without a network.
    await page.addInitScript((appId) => {
      localStorage.setItem('appid_migrated', appId);
      localStorage.setItem('lastWalletName', 'bench');
      localStorage.setItem('playOnlyMode', '1');
      localStorage.setItem('tq:gift-arcade-seen', '1');
    }, APP_ID);
    await page.goto(`${server.origin}/`);
    await page.waitForSelector('[data-theme]');
    await page.waitForTimeout(1500);
    const ids = THEMES.map((t) => t.id);
    // Each switch goes through the store exactly as another window's choice does: the store's
    // setTheme and the document's style variables, then the frame after it is painted.
    const times = await page.evaluate(
      async ({ ids, count }) => {
        const out: number[] = [];
        for (let i = 0; i < count; i++) {
          const id = ids[(i + 1) % ids.length];
          const newValue = JSON.stringify({ state: { selected: id, unlockedExtras: ids }, version: 0 });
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
          out.push((await painted) - start);
          await new Promise((r) => setTimeout(r, 50));
        }
        return out;
      },
      { ids, count: SWITCHES },
    );
    const fontsDir = join(dist, 'fonts/woff2');
    const fontFiles = readdirSync(fontsDir).filter((f) => f.endsWith('.woff2'));
    const fontBytes = fontFiles.reduce((sum, f) => sum + statSync(join(fontsDir, f)).size, 0);
    const report = [
      '== themes',
      `theme switch to next painted frame: median ${median(times).toFixed(2)} ms, max ${Math.max(...times).toFixed(2)} ms over ${times.length} switches (target < 16 ms)`,
      `woff2 packaged: ${fontFiles.length} files, ${fontBytes} bytes (${(fontBytes / 1024).toFixed(1)} KiB)`,
    ];
    process.stdout.write(`\n${report.join('\n')}\n`);
    expect(times).toHaveLength(SWITCHES);
  } finally {
    await browser.close();
    await server.close();
  }
});
