// Renders the tracks of an artist pack: games/<pack>/songs.mjs describes each track file named in the
// pack's manifest.json; ffmpeg encodes the samples to mono MP3. A track is rendered again only when
// the synthesiser, the songs or the manifest changed since it was written.
import { spawn } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, renameSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { composeSong } from './compose.mjs';
import { RATE } from './voices.mjs';

export const SONGS_FILE = 'songs.mjs';
const synthDir = dirname(fileURLToPath(import.meta.url));
const BITRATE = '64k';

const modified = (file) => {
  try {
    return statSync(file).mtimeMs;
  } catch {
    return 0;
  }
};

function encode(samples, out, { title, author }) {
  return new Promise((resolve, reject) => {
    const partial = `${out}.part.mp3`;
    const ffmpeg = spawn('ffmpeg', [
      '-hide_banner', '-loglevel', 'error', '-y',
      '-f', 'f32le', '-ar', String(RATE), '-ac', '1', '-i', 'pipe:0',
      '-c:a', 'libmp3lame', '-b:a', BITRATE, '-fflags', '+bitexact', '-write_xing', '0',
      '-metadata', `title=${title}`, '-metadata', `artist=${author}`,
      partial,
    ], { stdio: ['pipe', 'inherit', 'inherit'] });
    ffmpeg.on('error', reject);
    ffmpeg.on('close', (code) => {
      if (code !== 0) return reject(new Error(`ffmpeg exited with ${code} for ${out}`));
      renameSync(partial, out);
      resolve();
    });
    ffmpeg.stdin.end(Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength));
  });
}

/** True when the folder is an artist pack whose tracks come from songs. */
export const hasSongs = (packDir) => modified(join(packDir, SONGS_FILE)) > 0;

/** Writes each track named in the pack's manifest into `outDir` (one at a time: the machine is shared). */
export async function renderPackTracks(packDir, outDir) {
  const manifestFile = join(packDir, 'manifest.json');
  const manifest = JSON.parse(readFileSync(manifestFile, 'utf8'));
  const { songs } = await import(pathToFileURL(join(packDir, SONGS_FILE)).href);
  const sourcesChanged = Math.max(
    modified(manifestFile),
    modified(join(packDir, SONGS_FILE)),
    ...readdirSync(synthDir).filter((name) => name.endsWith('.mjs')).map((name) => modified(join(synthDir, name))),
  );
  mkdirSync(outDir, { recursive: true });
  for (const { filename, title } of manifest.tracks) {
    const song = songs[filename];
    if (!song) throw new Error(`${packDir}: no song for ${filename}`);
    const out = join(outDir, filename);
    if (modified(out) >= sourcesChanged) continue;
    await encode(composeSong(song), out, { title, author: manifest.author });
  }
}
