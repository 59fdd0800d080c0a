// Renders the product's pictures from their code sources with Debian tools: rsvg-convert draws PNGs,
// cwebp turns covers into WebP. A picture is redrawn only when an art source is newer than it.
//
//   node art/render.mjs <ui public folder>   covers, mascot poses (brand-kit-game/, emoji/)
import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, statSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { characterPoses, characterSvg, COVER, coverIds, coverSvg, HERO, heroSvg, ICON, iconSvg } from './pictures.mjs';

const run = promisify(execFile);
const artDir = dirname(fileURLToPath(import.meta.url));
const sourcesChanged = Math.max(...readdirSync(artDir).map((name) => statSync(join(artDir, name)).mtimeMs));

function isFresh(file, alsoAfter = 0) {
  try {
    return statSync(file).mtimeMs >= Math.max(sourcesChanged, alsoAfter);
  } catch {
    return false;
  }
}

async function svgToPng(svg, out, width, height) {
  mkdirSync(dirname(out), { recursive: true });
  const scratch = mkdtempSync(join(tmpdir(), 'tapquarry-art-'));
  try {
    const source = join(scratch, 'picture.svg');
    writeFileSync(source, svg);
    await run('rsvg-convert', ['-w', String(width), '-h', String(height), '-o', out, source]);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// Flat vector art survives a small palette well; it keeps game bundles within their announced sizes.
async function quantize(png) {
  try {
    await run('pngquant', ['--force', '--skip-if-larger', '--quality', '60-90', '--speed', '1', '--output', png, png]);
  } catch (error) {
    // 98: the smaller file would not be smaller; 99: the quality floor was not met. Both keep the original.
    if (error.code !== 98 && error.code !== 99) throw error;
  }
}

async function svgToWebp(svg, out, width, height) {
  const png = `${out}.png`;
  await svgToPng(svg, png, width, height);
  try {
    await run('cwebp', ['-quiet', '-q', '80', png, '-o', out]);
  } finally {
    rmSync(png, { force: true });
  }
}

/** Loading image (shown blurred, so half size is plenty) and icon of one game, into its bundle folder. */
export async function renderGameArt(id, name, outDir, manifestChanged = 0) {
  const jobs = [];
  const hero = join(outDir, 'hero.png');
  const icon = join(outDir, 'icon.png');
  if (!isFresh(hero, manifestChanged)) {
    jobs.push(svgToPng(heroSvg(id, name), hero, HERO.width / 2, HERO.height / 2).then(() => quantize(hero)));
  }
  if (!isFresh(icon)) jobs.push(svgToPng(iconSvg(id), icon, ICON.width, ICON.height).then(() => quantize(icon)));
  await Promise.all(jobs);
}

/** Square cover of a music pack (its catalog icon), in the icons' look at twice their size. */
export async function renderPackCover(id, outDir) {
  const cover = join(outDir, 'cover.png');
  if (isFresh(cover)) return;
  await svgToPng(iconSvg(id), cover, 2 * ICON.width, 2 * ICON.height);
  await quantize(cover);
}

/** Catalog covers (the shell rotates the same sixteen as backdrops) and the mascot poses. */
export async function renderProductArt(publicDir) {
  const kit = join(publicDir, 'brand-kit-game');
  const emoji = join(publicDir, 'emoji');
  mkdirSync(emoji, { recursive: true });
  const jobs = coverIds
    .map((id) => join(kit, `${id}.webp`))
    .map((out, i) => (isFresh(out) ? null : svgToWebp(coverSvg(coverIds[i]), out, COVER.width, COVER.height)));
  for (const pose of characterPoses) {
    const out = join(kit, `${pose}.png`);
    const copy = join(emoji, `${pose}.png`);
    if (isFresh(out) && isFresh(copy)) continue;
    // The result card's /emoji/ copies are the same bytes as the brand kit's poses.
    jobs.push(svgToPng(characterSvg(pose), out, 256, 256).then(() => quantize(out)).then(() => copyFileSync(out, copy)));
  }
  await Promise.all(jobs.filter(Boolean));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const publicDir = process.argv[2];
  if (!publicDir) {
    console.error('usage: node art/render.mjs <ui public folder>');
    process.exit(2);
  }
  await renderProductArt(resolve(publicDir));
}
