import { useEffect, useState } from 'react';
import { useGameLibraryStore } from '../../games';
import { BUILT_IN_PACK, resolveGameFileUrl, resolveMusicTrackUrl } from './music-files';
import { BUILT_IN_TRACKS, musicPlayer } from './music-player';
import { isMusicEnabled } from './music-switch';
import { nextAcrossPacks, type TrackRef } from './track-order';

// The header loads this module with the player on first use (see music-switch).
export { BUILT_IN_TRACKS, musicPlayer };

export interface MusicView {
  enabled: boolean;
  playing: boolean;
  track: string;
  pack: string;
}

function readView(): MusicView {
  return {
    enabled: isMusicEnabled(),
    playing: musicPlayer.isMusicPlaying(),
    track: musicPlayer.currentTrack,
    pack: musicPlayer.currentPack,
  };
}

const sameView = (a: MusicView, b: MusicView) =>
  a.enabled === b.enabled && a.playing === b.playing && a.track === b.track && a.pack === b.pack;

/** The player's state for a control: polled (the element has no change events of ours) and on switches. */
export function useMusicView(pollMs: number): MusicView {
  const [view, setView] = useState(readView);
  useEffect(() => {
    const refresh = () => setView((old) => {
      const next = readView();
      return sameView(old, next) ? old : next;
    });
    const timer = setInterval(refresh, pollMs);
    const unsubscribe = musicPlayer.onMusicEnabledChange(refresh);
    return () => {
      clearInterval(timer);
      unsubscribe();
    };
  }, [pollMs]);
  return view;
}

export function installedIds(): string[] {
  return useGameLibraryStore.getState().installed.map((record) => record.manifest.id);
}

export function resolveTrack(ref: TrackRef): Promise<string> {
  return ref.pack === BUILT_IN_PACK ? resolveMusicTrackUrl(ref.track) : resolveGameFileUrl(ref.pack, ref.track);
}

/** Makes the track current and starts it; the caller decides what a failure means. */
export async function playTrack(ref: TrackRef, options?: { continuing?: boolean }): Promise<void> {
  musicPlayer.setCurrentPack(ref.pack);
  musicPlayer.setCurrentTrack(ref.track);
  await musicPlayer.startTrack(await resolveTrack(ref), options);
}

/** The header's rule for what follows a finished track: on through the artist packs, then round again. */
export async function playNextAcrossPacks(): Promise<void> {
  try {
    const next = await nextAcrossPacks({ pack: musicPlayer.currentPack, track: musicPlayer.currentTrack }, installedIds());
    await playTrack(next, { continuing: true });
  } catch {
    // skipped silently; the next control press starts again
  }
}

/**
 * Switching music on also starts the current track (the first built-in one on a fresh page), so the
 * switch never shows "on" over silence.
 */
export async function resumeMusic(): Promise<void> {
  musicPlayer.primeMusic();
  const track = musicPlayer.currentTrack || BUILT_IN_TRACKS[0];
  const pack = musicPlayer.currentTrack ? musicPlayer.currentPack : BUILT_IN_PACK;
  try {
    await playTrack({ pack, track });
    musicPlayer.setMusicMuted(false);
  } catch (err) {
    console.error('[MusicPlayerCard] could not start track:', err);
  }
}
