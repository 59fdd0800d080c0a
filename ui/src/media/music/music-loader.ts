import { setMusicEnabled } from './music-switch';

// The player and its actions load on first use; until then a switch only flips the flag.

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
