import { SoundEngine } from '../../base';

export const ARCADE_GAME_ID = 'blade-rush';

interface GameEntry {
  id: string;
}

/** The part of the game library store the arcade shortcut uses. */
export interface ArcadeLibrary<E extends GameEntry = GameEntry> {
  catalog: E[];
  installed: Array<{ manifest: GameEntry }>;
  download: { gameId: string; status: string } | null;
  activeGame: unknown;
  fetchCatalog(): Promise<unknown>;
  installGame(entry: E): unknown;
  launchGame(entry: E): unknown;
}

export interface ArcadeDeps {
  /** Non-urgent updates: the launch may re-render the whole shell. */
  transition(fn: () => void): void;
}

/** Opens the built-in arcade game: launch it when installed, else install it (the watch launches it). */
export async function openArcade<E extends GameEntry>(library: () => ArcadeLibrary<E>, deps: ArcadeDeps): Promise<void> {
  SoundEngine.play('screenTransition');
  const find = () => library().catalog.find((e) => e.id === ARCADE_GAME_ID);
  let entry = find();
  if (!entry) {
    console.warn('[App] blade-rush не найдена в catalog — fetchCatalog ещё не закончил?');
    await library()
      .fetchCatalog()
      .catch(() => {});
    entry = find();
    if (!entry) return;
  }
  const found = entry;
  if (library().installed.some((r) => r.manifest.id === ARCADE_GAME_ID)) {
    deps.transition(() => void library().launchGame(found));
  } else {
    void library().installGame(found);
  }
}

type Subscribe<S> = (listener: (state: S, previous: S) => void) => () => void;

/**
 * The first use downloads, then starts the game without a second tap: when the arcade download turns
 * `ready` and no game is running, launch it. Returns the unsubscribe function.
 */
export function watchArcadeInstall<E extends GameEntry>(subscribe: Subscribe<ArcadeLibrary<E>>): () => void {
  return subscribe((state, previous) => {
    const ready = (s: ArcadeLibrary<E>) => s.download?.gameId === ARCADE_GAME_ID && s.download.status === 'ready';
    if (!ready(state) || ready(previous) || state.activeGame) return;
    const entry = state.catalog.find((e) => e.id === ARCADE_GAME_ID);
    if (entry) void state.launchGame(entry);
  });
}
