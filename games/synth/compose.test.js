// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { chooser, chordTones, composeSong, melody, motif } from './compose.mjs';
import { RATE } from './voices.mjs';

const gamesDir = join(__dirname, '..');
const packs = readdirSync(gamesDir).filter((id) => id.startsWith('music-pack-'));
const packSongs = await Promise.all(
  packs.map(async (id) => ({
    id,
    manifest: JSON.parse(readFileSync(join(gamesDir, id, 'manifest.json'), 'utf8')),
    songs: (await import(`../${id}/songs.mjs`)).songs,
  })),
);
const allSongs = packSongs.flatMap(({ id, songs }) => Object.entries(songs).map(([file, song]) => [`${id}/${file}`, song]));

describe('artist packs', () => {
  it.each(packSongs.map((p) => [p.id, p]))('%s: 3 to 5 titled tracks, each with a song', (_id, { manifest, songs }) => {
    expect(manifest.tracks.length).toBeGreaterThanOrEqual(3);
    expect(manifest.tracks.length).toBeLessThanOrEqual(5);
    expect(manifest.author).toBeTruthy();
    expect(manifest.tracks.map((t) => t.filename).sort()).toEqual(Object.keys(songs).sort());
    for (const track of manifest.tracks) expect(track.title).toBeTruthy();
  });
});

describe('melody', () => {
  // Strong beats sit on the bar's chord and each section ends on the chord's root, in every real song.
  it.each(allSongs)('%s lands on its chords', (_name, song) => {
    const random = chooser(song.seed);
    for (const centre of [7, 9]) {
      const notes = melody(song, motif(random, song.density ?? 'sparse'), 4, centre);
      for (const note of notes.filter((n) => n.step % 8 === 0)) {
        const degree = song.chords[Math.floor(note.step / 16) % song.chords.length];
        const tones = chordTones(song, degree).map((i) => ((i % 7) + 7) % 7);
        expect(tones).toContain(((note.index % 7) + 7) % 7);
      }
      const last = notes.at(-1);
      const lastDegree = song.chords[Math.floor(last.step / 16) % song.chords.length];
      expect(((last.index % 7) + 7) % 7).toBe(lastDegree % 7);
    }
  });
});

describe('composeSong', () => {
  const short = {
    seed: 1, bpm: 160, root: 60, scale: 'major', chords: [0, 4], barsPerSection: 2,
    parts: { lead: { voice: 'keys' }, chords: { voice: 'harp', style: 'arp' }, bass: { voice: 'bass', style: 'root' } },
  };
  it('is the same on every render, within full scale, and as long as its bars plus the tail', () => {
    const first = composeSong(short);
    expect(composeSong(short)).toEqual(first);
    // Intro and outro of one bar each, three melody sections of two.
    const seconds = (8 * 16 * 60) / short.bpm / 4 + 1.5;
    expect(first.length).toBe(Math.round(seconds * RATE));
    let peak = 0;
    for (const s of first) peak = Math.max(peak, Math.abs(s));
    expect(peak).toBeGreaterThan(0.5);
    expect(peak).toBeLessThanOrEqual(0.85);
  }, 30_000);
});
