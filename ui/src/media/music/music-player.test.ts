import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LS_MUSIC_DOWNLOADED, LS_MUSIC_ENABLED, MusicPlayer, easeInOut } from './music-player';
import { buildPlaylist, nextAcrossPacks, stepIndex } from './track-order';

const stored: Record<string, string[]> = {};
vi.mock('./music-files', async (original) => ({
  ...(await original<typeof import('./music-files')>()),
  listAudioFiles: async (pack: string) => stored[pack] ?? [],
  resolveGameFileUrl: async (pack: string, file: string) => `blob:${pack}/${file}`,
  resolveMusicTrackUrl: async (file: string) => `blob:music-pack/${file}`,
}));

class FakeAudio extends EventTarget {
  paused = true;
  volume = 1;
  currentTime = 0;
  preload = '';
  loop = true;
  refuse = false;
  constructor(public src: string) {
    super();
  }
  play(): Promise<void> {
    if (this.refuse) return Promise.reject(new Error('NotAllowedError'));
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
  load() {}
  removeAttribute(name: string) {
    if (name === 'src') this.src = '';
  }
  end() {
    this.paused = true;
    this.dispatchEvent(new Event('ended'));
  }
}

let clock = 0;
let refuseNew = false;
let frames: Array<(now: number) => void> = [];
const elements: FakeAudio[] = [];
let player: MusicPlayer;
let windowHidden: (hidden: boolean) => void = () => {};

function advance(ms: number) {
  const end = clock + ms;
  while (clock < end) {
    clock = Math.min(end, clock + 16);
    const due = frames;
    frames = [];
    due.forEach((cb) => cb(clock));
  }
}

const flush = () => new Promise((r) => setTimeout(r, 0));
const last = () => elements[elements.length - 1];

beforeEach(() => {
  localStorage.clear();
  clock = 0;
  refuseNew = false;
  frames = [];
  elements.length = 0;
  for (const key of Object.keys(stored)) delete stored[key];
  player = new MusicPlayer({
    createElement: (src) => {
      const el = new FakeAudio(src);
      el.refuse = refuseNew;
      elements.push(el);
      return el as unknown as HTMLAudioElement;
    },
    requestFrame: (cb) => frames.push(cb),
    cancelFrame: () => {
      frames = [];
    },
    now: () => clock,
    fetch: vi.fn(),
    watchWindow: (onHidden) => {
      windowHidden = onHidden;
    },
  });
});
afterEach(() => vi.restoreAllMocks());

describe('music player', () => {
  it('starts a track: flags stored, listeners told, faded in to the rest volume over 800 ms', async () => {
    const told: boolean[] = [];
    player.onMusicEnabledChange((on) => told.push(on));
    await player.startTrack('blob:a');
    expect(localStorage.getItem(LS_MUSIC_DOWNLOADED)).toBe('true');
    expect(localStorage.getItem(LS_MUSIC_ENABLED)).toBe('true');
    expect(told).toEqual([true]);
    expect(last()).toMatchObject({ src: 'blob:a', loop: false, preload: 'auto', volume: 0 });
    advance(400);
    expect(last().volume).toBeCloseTo(0.35 * easeInOut(0.5), 2);
    advance(400);
    expect(last().volume).toBe(0.35);
    expect(player.isMusicPlaying()).toBe(true);
  });

  it('leaves playing false when the start is refused', async () => {
    refuseNew = true;
    await player.startTrack('blob:a');
    expect(player.isMusicPlaying()).toBe(false);
    refuseNew = false;
    await player.startTrack('blob:b');
    expect(player.isMusicPlaying()).toBe(true);
    last().refuse = true;
    player.setMusicMuted(true);
    player.setMusicMuted(false);
    await flush();
    expect(player.isMusicPlaying()).toBe(false);
  });

  it('muting during a fade-in keeps the volume the fade aims at, not its passing level', async () => {
    await player.startTrack('blob:a');
    advance(50); // barely started: the element is near silent
    expect(last().volume).toBeLessThan(0.05);
    player.setMusicMuted(true);
    expect(player.restingVolume).toBe(0.35);
    expect(last().paused).toBe(true);
    expect(localStorage.getItem(LS_MUSIC_ENABLED)).toBe('false');

    player.setMusicMuted(false);
    await flush();
    expect(last().volume).toBe(0);
    player.setMusicMuted(true); // again at volume 0, fading in: still the fade's target
    expect(player.restingVolume).toBe(0.35);
    player.setMusicMuted(false);
    await flush();
    advance(800);
    expect(last().volume).toBe(0.35);
  });

  it('follows the window: silent while hidden, back with a fade when shown, unless muted meanwhile', async () => {
    await player.startTrack('blob:a');
    advance(800);
    windowHidden(true);
    expect([last().paused, player.isMusicPlaying()]).toEqual([true, false]);
    last().end(); // nothing ends unheard: a paused element does not move on
    windowHidden(false);
    await flush();
    expect(last().paused).toBe(false);
    advance(800);
    expect(last().volume).toBe(0.35);

    windowHidden(true);
    player.setMusicMuted(true);
    windowHidden(false);
    await flush();
    expect(last().paused).toBe(true);
    // Shown without having been hidden by us (music was off): nothing starts.
    windowHidden(false);
    await flush();
    expect(player.isMusicPlaying()).toBe(false);
  });

  it('stop ends the session: element released, the next start begins at the first built-in track', async () => {
    player.setCurrentPack('music-pack-fan2');
    player.setCurrentTrack('song-3.mp3');
    await player.startTrack('blob:music-pack-fan2/song-3.mp3');
    const element = last();
    player.stop();
    expect(element).toMatchObject({ paused: true, src: '' });
    expect([player.isMusicPlaying(), player.currentPack, player.currentTrack]).toEqual([false, 'music-pack', '']);
    expect(localStorage.getItem(LS_MUSIC_ENABLED)).toBe('true'); // the preference is the profile's, not the session's
  });

  it('replaces the element for another address and silences the old one', async () => {
    await player.startTrack('blob:a');
    const first = last();
    await player.startTrack('blob:b');
    expect(elements).toHaveLength(2);
    expect(first).toMatchObject({ paused: true, volume: 0, src: '' });
    first.end();
    await flush();
    expect(player.currentTrack).toBe('');
  });

  it('without a handler, plays the next built-in track on the same element, even after an artist pack', async () => {
    player.setCurrentPack('music-pack-fan2');
    player.setCurrentTrack('song-3.mp3');
    await player.startTrack('blob:music-pack-fan2/song-3.mp3');
    last().end();
    await flush();
    expect(elements).toHaveLength(1);
    expect(last().src).toBe('blob:music-pack/track-1.mp3');
    expect(player.currentPack).toBe('music-pack');
    expect(player.isMusicPlaying()).toBe(true);

    player.setCurrentTrack('track-5.mp3');
    last().end();
    await flush();
    expect(player.currentTrack).toBe('track-1.mp3');
  });

  it('a mute pressed while the next track is fetched holds, and the unmute plays that track', async () => {
    // Without a handler the player fetches the next built-in track itself.
    await player.startTrack('blob:music-pack/track-1.mp3');
    player.setCurrentTrack('track-1.mp3');
    last().end();
    player.setMusicMuted(true);
    await flush();
    expect([player.isMusicPlaying(), last().paused, last().src]).toEqual([false, true, 'blob:music-pack/track-2.mp3']);
    player.setMusicMuted(false);
    await flush();
    expect([player.isMusicPlaying(), last().src]).toEqual([true, 'blob:music-pack/track-2.mp3']);

    // The header's handler continues with a start that never switches music back on.
    player.setMusicMuted(true);
    await player.startTrack('blob:music-pack-fan1/a.ogg', { continuing: true });
    expect([player.isMusicPlaying(), last().paused, localStorage.getItem(LS_MUSIC_ENABLED)]).toEqual([false, true, 'false']);
    player.setMusicMuted(false);
    await flush();
    expect([player.isMusicPlaying(), last().src]).toEqual([true, 'blob:music-pack-fan1/a.ogg']);
  });

  it('hands a finished track to the registered handler', async () => {
    const handler = vi.fn();
    player.setNextTrackHandler(handler);
    await player.startTrack('blob:a');
    last().end();
    await flush();
    expect(handler).toHaveBeenCalledOnce();
    expect(last().src).toBe('blob:a');
  });

  it('plays an artist pack from its first stored file, else from the tracks the server answers', async () => {
    stored['music-pack-fan1'] = ['01-intro.ogg', '02-b.ogg'];
    await player.playPackFirstTrack('music-pack-fan1');
    expect([player.currentPack, player.currentTrack, last().src]).toEqual([
      'music-pack-fan1',
      '01-intro.ogg',
      'blob:music-pack-fan1/01-intro.ogg',
    ]);

    const fetchMock = vi.fn(async (url: string) => {
      const ok = /track-[12]\.mp3$/.test(url);
      return new Response(null, { status: ok ? 200 : 404, headers: { 'content-type': url.endsWith('2.mp3') ? 'text/html' : 'audio/mpeg' } });
    });
    (player as unknown as { deps: { fetch: unknown } }).deps.fetch = fetchMock;
    await player.playPackFirstTrack('music-pack-fan3');
    expect(fetchMock).toHaveBeenCalledTimes(8);
    expect(fetchMock).toHaveBeenCalledWith('/game-files/music-pack-fan3/track-1.mp3', { method: 'HEAD', cache: 'no-store' });
    expect(player.currentTrack).toBe('track-1.mp3');
  });
});

describe('track order across packs', () => {
  beforeEach(() => {
    stored['music-pack-fan1'] = ['a1.mp3', 'a2.mp3'];
    stored['music-pack-fan2'] = ['b1.mp3'];
  });

  it.each([
    ['built-in 2 → 3', { pack: 'music-pack', track: 'track-2.mp3' }, ['music-pack-fan2', 'music-pack-fan1'], { pack: 'music-pack', track: 'track-3.mp3' }],
    ['built-in 5 → first artist pack', { pack: 'music-pack', track: 'track-5.mp3' }, ['music-pack-fan2', 'music-pack-fan1'], { pack: 'music-pack-fan1', track: 'a1.mp3' }],
    ['built-in 5, no artist pack → wraps', { pack: 'music-pack', track: 'track-5.mp3' }, ['music-pack', 'snake'], { pack: 'music-pack', track: 'track-1.mp3' }],
    ['within an artist pack', { pack: 'music-pack-fan1', track: 'a1.mp3' }, ['music-pack-fan1', 'music-pack-fan2'], { pack: 'music-pack-fan1', track: 'a2.mp3' }],
    ['artist pack end → next pack', { pack: 'music-pack-fan1', track: 'a2.mp3' }, ['music-pack-fan1', 'music-pack-fan2'], { pack: 'music-pack-fan2', track: 'b1.mp3' }],
    ['last artist pack end → built-in 1', { pack: 'music-pack-fan2', track: 'b1.mp3' }, ['music-pack-fan1', 'music-pack-fan2'], { pack: 'music-pack', track: 'track-1.mp3' }],
  ])('%s', async (_name, current, installed, expected) => {
    expect(await nextAcrossPacks(current, installed)).toEqual(expected);
  });

  it('playlist: built-in five, then artist files; previous on the first entry is the last', async () => {
    const list = await buildPlaylist(['music-pack-fan2', 'music-pack', 'music-pack-fan1']);
    expect(list.map((e) => e.track)).toEqual([
      'track-1.mp3', 'track-2.mp3', 'track-3.mp3', 'track-4.mp3', 'track-5.mp3', 'a1.mp3', 'a2.mp3', 'b1.mp3',
    ]);
    expect(stepIndex(list, { pack: 'music-pack', track: 'track-1.mp3' }, -1)).toBe(7);
    expect(stepIndex(list, { pack: 'music-pack-fan2', track: 'b1.mp3' }, +1)).toBe(0);
    expect(stepIndex(list, { pack: 'gone', track: 'x' }, +1)).toBe(1);
  });
});
