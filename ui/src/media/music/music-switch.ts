import { useSyncExternalStore } from 'react';
import { safeGetItem, safeSetItem } from '../../account';
import { useGameLibraryStore } from '../../games';

// What the header's music button needs before the player itself is loaded: the on/off flag, its
// listeners, and the loader of the player and its actions.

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

export const useIsInstalled = (id: string) =>
  useGameLibraryStore((s) => s.installed.some((record) => record.manifest.id === id));

export type MusicActions = typeof import('./music-hooks');
let actions: MusicActions | null = null;
let loading: Promise<MusicActions> | null = null;

/** The player and its actions, fetched on first use. */
export function loadMusicActions(): Promise<MusicActions> {
  loading ??= import('./music-hooks').then((loaded) => (actions = loaded));
  return loading;
}

/** Mutes or unmutes: through the player once it is loaded (it has an element to pause), else only the flag. */
export function setMusicMuted(muted: boolean): void {
  if (actions) actions.musicPlayer.setMusicMuted(muted);
  else setMusicEnabled(!muted);
}

/**
 * Runs `run` with the player: at once when it is loaded, so that a press's start stays inside the
 * user's gesture for the autoplay rules; otherwise once it arrives.
 */
export function withMusicActions(run: (loaded: MusicActions) => unknown): void {
  if (actions) {
    run(actions);
    return;
  }
  loadMusicActions()
    .then(run)
    .catch(() => {});
}
