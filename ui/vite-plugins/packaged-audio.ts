import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { encodeOgg } from '../audio-src/render.ts';
import { PIECES, renderPiece } from '../audio-src/tracks.ts';

const uiDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const sourceDir = join(uiDir, 'audio-src');

/** Rendering takes seconds, so the tracks are kept per version of their sources. */
function cacheDir(): string {
  const hash = createHash('sha256');
  for (const name of readdirSync(sourceDir).sort()) hash.update(name).update(readFileSync(join(sourceDir, name)));
  return join(uiDir, 'node_modules/.cache/tapquarry-audio', hash.digest('hex').slice(0, 16));
}

async function renderedTracks(): Promise<Array<{ file: string; path: string }>> {
  const dir = cacheDir();
  mkdirSync(dir, { recursive: true });
  const out = [];
  for (const piece of PIECES) {
    const path = join(dir, piece.file);
    if (!existsSync(path)) {
      // Written aside and moved, so an interrupted build never leaves half a file in the cache.
      const partial = `${path}.partial.ogg`;
      await encodeOgg(renderPiece(piece), partial, piece.title);
      renameSync(partial, path);
    }
    out.push({ file: piece.file, path });
  }
  return out;
}

/** Our five background tracks, synthesised from audio-src/ and packaged under /audio/. */
export function packagedAudio(): Plugin {
  return {
    name: 'tapquarry-packaged-audio',
    apply: 'build',
    async generateBundle() {
      for (const track of await renderedTracks()) {
        this.emitFile({ type: 'asset', fileName: `audio/${track.file}`, source: readFileSync(track.path) });
      }
    },
  };
}
