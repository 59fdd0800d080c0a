import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render } from '../../../tests/support/render';
import { useGameLibraryStore, type GameCatalogEntry, type InstalledGame } from '../../games';
import { musicPlayer } from './music-player';
import { MusicToggle } from './music-toggle';
import { MusicPlayerCard } from './music-player-card';
import { ArtistPackCard } from './music-pack-cards';
import { switchMusic } from './music-loader';
import { notifyPlayingChange } from './music-switch';

vi.mock('../../base/sound-engine', () => ({ SoundEngine: { play: vi.fn() } }));
vi.mock('./music-files', async (original) => ({
  ...(await original<typeof import('./music-files')>()),
  listAudioFiles: async () => [],
  resolveMusicTrackUrl: async (file: string) => `blob:music-pack/${file}`,
}));

const packEntry: GameCatalogEntry = {
  id: 'music-pack',
  name: 'Music pack',
  version: '1.0.0',
  bundleUrl: '/bundles/music-pack.zip',
  bundleSize: 14_000_000,
  categories: ['music'],
  author: 'Quarry Sound',
  trackCount: 5,
};
const installedPack: InstalledGame = { manifest: packEntry, cachedVersion: '1.0.0', installedAt: 1, lastPlayedAt: null };

beforeEach(() => {
  localStorage.clear();
  useGameLibraryStore.setState({ catalog: [packEntry], installed: [], download: null, refreshInstalled: vi.fn() });
});
afterEach(() => {
  musicPlayer.setNextTrackHandler(null);
  vi.restoreAllMocks();
});

describe('header music button', () => {
  it('downloads the pack, showing the progress, then becomes the mute switch with the next-track rule', async () => {
    const installGame = vi.fn(async () => {});
    useGameLibraryStore.setState({ installGame });
    const handler = vi.spyOn(musicPlayer, 'setNextTrackHandler');
    const view = render(createElement(MusicToggle));
    view.click(view.button('Download music'));
    expect(installGame).toHaveBeenCalledWith(packEntry);

    act(() => useGameLibraryStore.setState({ download: { gameId: 'music-pack', status: 'downloading', progress: 0.424 } }));
    expect(view.button('Download music')).toMatchObject({ textContent: '42%', disabled: true });
    act(() => useGameLibraryStore.setState({ download: { gameId: 'music-pack', status: 'unpacking', progress: 1 } }));
    expect(view.button('Download music').textContent).toBe('...');

    const startTrack = vi.spyOn(musicPlayer, 'startTrack').mockResolvedValue();
    act(() => useGameLibraryStore.setState({ download: { gameId: 'music-pack', status: 'ready', progress: 1 }, installed: [installedPack] }));
    // The player itself loads once the pack is there.
    await act(async () => {});
    expect(handler).toHaveBeenLastCalledWith(expect.any(Function));
    expect(startTrack).toHaveBeenCalledWith('blob:music-pack/track-1.mp3', undefined); // a start of the user's
    expect([musicPlayer.currentPack, musicPlayer.currentTrack]).toEqual(['music-pack', 'track-1.mp3']);
    vi.spyOn(musicPlayer, 'isMusicPlaying').mockReturnValue(true);
    act(() => notifyPlayingChange());
    const mute = vi.spyOn(musicPlayer, 'setMusicMuted');
    view.click(view.button('Mute'));
    expect(mute).toHaveBeenCalledWith(true);
    view.unmount();
    expect(handler).toHaveBeenLastCalledWith(null);
  });
});

describe('one music switch', () => {
  it('reads "Unmute" over silence at launch, though music was left on, and a press starts the track', async () => {
    localStorage.setItem('musicEnabled', 'true');
    useGameLibraryStore.setState({ installed: [installedPack] });
    const startTrack = vi.spyOn(musicPlayer, 'startTrack').mockResolvedValue();
    vi.spyOn(musicPlayer, 'primeMusic').mockReturnValue();
    const view = render(createElement(MusicToggle));
    await act(async () => {});
    view.click(view.button('Unmute'));
    await act(async () => {});
    expect(startTrack).toHaveBeenCalledWith('blob:music-pack/track-1.mp3', undefined); // a start of the user's
    view.unmount();
  });

  it('is the mute switch, not a download, while an artist pack plays without the built-in one', () => {
    const installGame = vi.fn(async () => {});
    useGameLibraryStore.setState({ installGame });
    vi.spyOn(musicPlayer, 'isMusicPlaying').mockReturnValue(true);
    const mute = vi.spyOn(musicPlayer, 'setMusicMuted');
    const view = render(createElement(MusicToggle));
    act(() => notifyPlayingChange());
    view.click(view.button('Mute'));
    expect(mute).toHaveBeenCalledWith(true);
    expect(installGame).not.toHaveBeenCalled();
    view.unmount();
  });

  it('switching off stops what plays even when only a pack card loaded the player', () => {
    const mute = vi.spyOn(musicPlayer, 'setMusicMuted');
    switchMusic(false);
    expect(mute).toHaveBeenCalledWith(true);
  });
});

describe('artist pack card', () => {
  it('shows the packaged cover of its pack', () => {
    const view = render(createElement(ArtistPackCard, { packId: 'music-pack-fan2' }));
    expect(view.get<HTMLElement>('.music-card-cover').style.backgroundImage).toBe('url("/brand-kit-game/music-pack-fan2.webp")');
    expect(view.get('.music-card-cover').textContent).toBe('');
    view.unmount();
  });
});

describe('profile player card', () => {
  it('asks for the pack in Games until it is installed', () => {
    const view = render(createElement(MusicPlayerCard));
    expect(view.host.textContent).toContain('Install the Music pack in Games to control the tracks');
    view.unmount();
  });

  it('shows the track and the playlist of the built-in pack', async () => {
    useGameLibraryStore.setState({ installed: [installedPack] });
    const view = render(createElement(MusicPlayerCard));
    await act(async () => {});
    expect(view.get('.music-player-title').textContent).toBe('Track 1');
    expect(view.get('.music-player-author').textContent).toBe('by Quarry Sound');
    expect(view.get('.music-playlist-head').textContent).toBe('PLAYLIST · 5 tracks#1');
    view.click(view.get('.music-playlist-head'));
    expect(view.host.querySelectorAll('.music-playlist-row')).toHaveLength(5);
    view.unmount();
  });
});
