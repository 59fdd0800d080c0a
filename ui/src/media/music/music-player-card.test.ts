import { describe, expect, it } from 'vitest';
import { trackTitle } from './music-player-card';

describe('player card titles', () => {
  const files = ['01-sunrise.mp3', '02-dusk.mp3'];
  it.each([
    ['built-in by number', { pack: 'music-pack', track: 'track-3.mp3' }, undefined, 'Track 3'],
    ['artist title by position', { pack: 'music-pack-fan1', track: '02-dusk.mp3' }, { files, titles: [{ filename: 'a.mp3', title: 'Sunrise' }, { filename: 'b.mp3', title: 'Dusk' }] }, 'Dusk'],
    ['artist title by file name', { pack: 'music-pack-fan1', track: '02-dusk.mp3' }, { files, titles: [{ filename: '02-dusk.mp3', title: 'Late' }] }, 'Late'],
    ['manifest without tracks', { pack: 'music-pack-fan1', track: '02-dusk.mp3' }, { files, titles: null }, '02-dusk'],
    ['pack not read yet', { pack: 'music-pack-fan1', track: 'song.ogg' }, undefined, 'song.ogg'],
  ])('%s', (_name, ref, info, title) => {
    expect(trackTitle(ref, info)).toBe(title);
  });
});
