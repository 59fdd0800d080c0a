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

export const useIsInstalled = (id: string) =>
  useGameLibraryStore((s) => s.installed.some((record) => record.manifest.id === id));
