import { useSyncExternalStore } from 'react';
import { safeGetItem, safeSetItem } from '../../base';
import { useGameLibraryStore } from '../../games';

// What the header's music button needs before the player itself is loaded: the on/off flag and its
// listeners (the player's loader is music-loader).

export const LS_MUSIC_ENABLED = 'musicEnabled';

const enableListeners = new Set<(enabled: boolean) => void>();

export function isMusicEnabled(): boolean {
  return safeGetItem(LS_MUSIC_ENABLED) !== 'false';
}

export function setMusicEnabled(enabled: boolean): void {
  safeSetItem(LS_MUSIC_ENABLED, enabled ? 'true' : 'false');
  for (const listener of [...enableListeners]) {
    try {
      listener(enabled);
    } catch {
      // a control's failure is its own
    }
  }
}

export function onMusicEnabledChange(listener: (enabled: boolean) => void): () => void {
  enableListeners.add(listener);
  return () => {
    enableListeners.delete(listener);
  };
}

function subscribeEnabled(onChange: () => void): () => void {
  // Another window of the profile switches the same flag.
  const onStorage = (event: StorageEvent) => {
    if (event.key === LS_MUSIC_ENABLED || event.key === null) onChange();
  };
  window.addEventListener('storage', onStorage);
  const unsubscribe = onMusicEnabledChange(onChange);
  return () => {
    window.removeEventListener('storage', onStorage);
    unsubscribe();
  };
}

export function useMusicEnabled(): boolean {
  return useSyncExternalStore(subscribeEnabled, isMusicEnabled);
}

/** What controls outside the player's chunk need of the player, once its module has run. */
export interface LoadedPlayer {
  isMusicPlaying(): boolean;
  setMusicMuted(muted: boolean): void;
  stop(): void;
}

let loadedPlayer: LoadedPlayer | null = null;
const playingListeners = new Set<() => void>();

/** Called by the player's module when it loads (by whichever control loaded it first). */
export function registerLoadedPlayer(player: LoadedPlayer | null): void {
  loadedPlayer = player;
}

export function getLoadedPlayer(): LoadedPlayer | null {
  return loadedPlayer;
}

/** The player tells its controls when sound starts or stops. */
export function notifyPlayingChange(): void {
  for (const listener of [...playingListeners]) {
    try {
      listener();
    } catch {
      // a control's failure is its own
    }
  }
}

/** Music is "on" for the controls while it is enabled and actually sounding, so none shows "on" over silence. */
export function isMusicOn(): boolean {
  return isMusicEnabled() && !!loadedPlayer?.isMusicPlaying();
}

function subscribeOn(onChange: () => void): () => void {
  playingListeners.add(onChange);
  const unsubscribe = subscribeEnabled(onChange);
  return () => {
    playingListeners.delete(onChange);
    unsubscribe();
  };
}

export function useMusicOn(): boolean {
  return useSyncExternalStore(subscribeOn, isMusicOn);
}

/** Stops whatever plays (a sign-out ends the session's music); the on/off preference stays. */
export function stopMusic(): void {
  loadedPlayer?.stop();
}

export const useIsInstalled = (id: string) =>
  useGameLibraryStore((s) => s.installed.some((record) => record.manifest.id === id));
