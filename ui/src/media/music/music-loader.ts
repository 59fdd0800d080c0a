import { getLoadedPlayer, setMusicEnabled } from './music-switch';

// The player and its actions load on first use.

export type MusicActions = typeof import('./music-hooks');
let actions: MusicActions | null = null;
let loading: Promise<MusicActions> | null = null;

/** The player and its actions, fetched on first use. */
export function loadMusicActions(): Promise<MusicActions> {
  loading ??= import('./music-hooks').then((loaded) => (actions = loaded));
  return loading;
}

/**
 * Mutes or unmutes through the player when its module has loaded, whichever control loaded it (it has
 * the element to pause); before that there is nothing to pause, so only the flag changes.
 */
export function setMusicMuted(muted: boolean): void {
  const player = getLoadedPlayer();
  if (player) player.setMusicMuted(muted);
  else setMusicEnabled(!muted);
}

/** The one music switch of the header and the settings: on starts the current track, off pauses it. */
export function switchMusic(on: boolean): void {
  if (on) withMusicActions((music) => music.resumeMusic());
  else setMusicMuted(true);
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
