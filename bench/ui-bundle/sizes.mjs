// Reads ui/dist and prints bundle figures, every lazy chunk among them. The initial set is what index.html loads before any
// user action: its module script, the modules it preloads and its stylesheets.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const dist = process.argv[2];
const html = readFileSync(join(dist, 'index.html'), 'utf8');
const refs = (re) => [...html.matchAll(re)].map((m) => m[1].replace(/^\//, ''));
const initialJs = new Set([
  ...refs(/<script[^>]+type="module"[^>]+src="([^"]+)"/g),
  ...refs(/<link[^>]+rel="modulepreload"[^>]+href="([^"]+)"/g),
]);
const initialCss = new Set(refs(/<link[^>]+rel="stylesheet"[^>]+href="([^"]+)"/g));

const size = (file) => {
  const bytes = readFileSync(join(dist, file));
  return { raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
};
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const total = (files) =>
  [...files].map(size).reduce((a, b) => ({ raw: a.raw + b.raw, gzip: a.gzip + b.gzip }), { raw: 0, gzip: 0 });

const js = total(initialJs);
const css = total(initialCss);
console.log(`initial JS:  ${kb(js.raw)} raw, ${kb(js.gzip)} gzip (${initialJs.size} file(s); target ≤ 120 KB gzip)`);
console.log(`initial CSS: ${kb(css.raw)} raw, ${kb(css.gzip)} gzip (${initialCss.size} file(s))`);

const assets = readdirSync(join(dist, 'assets')).map((f) => `assets/${f}`);
const lazy = assets
  .filter((f) => f.endsWith('.js') && !initialJs.has(f))
  .map((f) => ({ file: f, ...size(f) }))
  .sort((a, b) => b.gzip - a.gzip);
console.log(`lazy chunks: ${lazy.length}`);
for (const c of lazy) console.log(`  ${c.file.padEnd(48)} ${kb(c.raw).padStart(10)} raw ${kb(c.gzip).padStart(10)} gzip`);

// Libraries that must stay off the first screen: they load when their feature is first used.
const onDemand = { 'QR decoder': /qr.*(scan|decod)|jsqr|decoder/i, 'ZIP reader': /zip|unzip/i, 'analytics client': /analytics-client/i, confetti: /confetti/i };
for (const [what, re] of Object.entries(onDemand)) {
  const inInitial = [...initialJs].some((f) => re.test(f));
  const inLazy = lazy.some((c) => re.test(c.file));
  console.log(`${what}: ${inInitial ? 'IN INITIAL BUNDLE' : inLazy ? 'lazy' : 'not in build'}`);
}
if (js.gzip > 120 * 1024) {
  console.log('initial JS is over its 120 KB gzip target');
  process.exitCode = 1;
}
