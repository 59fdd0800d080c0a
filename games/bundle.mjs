// Assembles the folders devnet serves: one per game or music pack, each a copy of games/<id>/. A game
// without a page of its own is a kit game: it gets the kit's page (titled with its name) and the kit.
// A game (a folder with game.js) with artwork in art/ and no pictures of its own gets a rendered
// hero.png and icon.png. Tests stay out of bundles. An artist pack with songs gets its tracks rendered
// by the synthesiser.
//
//   node games/bundle.mjs <out folder>
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { coverIds } from '../art/pictures.mjs';
import { renderGameArt, renderPackCover } from '../art/render.mjs';
import { hasSongs, renderPackTracks, SONGS_FILE } from './synth/render.mjs';

const gamesDir = dirname(fileURLToPath(import.meta.url));
const kitDir = join(gamesDir, 'kit');

const isShipped = (path) =>
  !/\.test\.[jt]s$/.test(path) && !path.split(/[\\/]/).includes('tests') && !path.endsWith(`/${SONGS_FILE}`);
const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// devnet reports a broken manifest itself; here it only names the page and the pictures.
function displayName(manifestPath, id) {
  try {
    const { name } = JSON.parse(readFileSync(manifestPath, 'utf8'));
    return typeof name === 'string' ? name : id;
  } catch {
    return id;
  }
}

function bundleFolders() {
  return readdirSync(gamesDir, { withFileTypes: true })
    .filter((e) => e.isDirectory() && !e.name.startsWith('.') && e.name !== 'kit')
    .map((e) => e.name)
    .filter((id) => existsSync(join(gamesDir, id, 'manifest.json')));
}

async function bundle(id, outDir) {
  const source = join(gamesDir, id);
  const target = join(outDir, id);
  // Pictures are rendered once into a hidden cache (devnet skips hidden folders) and copied in.
  const artCache = join(outDir, '.art', id);
  rmSync(target, { recursive: true, force: true });
  cpSync(source, target, { recursive: true, filter: (path) => isShipped(path) });

  const manifestPath = join(source, 'manifest.json');
  const name = displayName(manifestPath, id);
  const isGame = existsSync(join(source, 'game.js'));
  if (isGame && !existsSync(join(source, 'index.html'))) {
    const page = readFileSync(join(kitDir, 'page.html'), 'utf8').replace('{{name}}', escapeHtml(name));
    writeFileSync(join(target, 'index.html'), page);
    cpSync(kitDir, join(target, 'kit'), { recursive: true, filter: (path) => isShipped(path) && !path.endsWith('page.html') });
  }
  if (isGame && coverIds.includes(id) && !existsSync(join(source, 'hero.png'))) {
    mkdirSync(artCache, { recursive: true });
    await renderGameArt(id, name, artCache, statSync(manifestPath).mtimeMs);
    cpSync(artCache, target, { recursive: true });
  }
}

// Tracks and the cover are kept in a hidden cache like the pictures, so a build renders only what changed.
async function renderArtistPacks(ids, outDir) {
  for (const id of ids.filter((id) => hasSongs(join(gamesDir, id)))) {
    const cache = join(outDir, '.music', id);
    await renderPackTracks(join(gamesDir, id), cache);
    await renderPackCover(id, cache);
    cpSync(cache, join(outDir, id), { recursive: true });
  }
}

const outDir = process.argv[2];
if (!outDir) {
  console.error('usage: node games/bundle.mjs <out folder>');
  process.exit(2);
}
const out = resolve(outDir);
mkdirSync(out, { recursive: true });
const ids = bundleFolders();
for (const name of readdirSync(out)) {
  if (!name.startsWith('.') && !ids.includes(name)) rmSync(join(out, name), { recursive: true, force: true });
}
await Promise.all(ids.map((id) => bundle(id, out)));
await renderArtistPacks(ids, out);
