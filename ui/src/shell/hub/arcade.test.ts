import { describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { ARCADE_GAME_ID, type ArcadeLibrary, openArcade, watchArcadeInstall } from './arcade';

const arcade = { id: ARCADE_GAME_ID };

/** A library with the store's arcade rules: fetching fills the catalog, installing ends `ready`. */
function fakeLibrary(initial: Partial<ArcadeLibrary> = {}) {
  const store = createStore<ArcadeLibrary>()((set, get) => ({
    catalog: [],
    installed: [],
    download: null,
    activeGame: null,
    fetchCatalog: vi.fn(async () => set({ catalog: [arcade] })),
    installGame: vi.fn((entry: { id: string }) => {
      // A second install while the first downloads is refused by the library.
      if (get().download?.status === 'downloading') return;
      set({ download: { gameId: entry.id, status: 'downloading' } });
    }),
    launchGame: vi.fn((entry: { id: string }) => set({ activeGame: entry })),
    ...initial,
  }));
  return store;
}

const now = (fn: () => void) => fn();

describe('arcade shortcut', () => {
  it('with an empty catalog: fetches, installs, and starts once the download is ready', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const store = fakeLibrary();
    const stop = watchArcadeInstall(store.subscribe);
    await openArcade(store.getState, { transition: now });
    expect(store.getState().fetchCatalog).toHaveBeenCalledTimes(1);
    expect(store.getState().installGame).toHaveBeenCalledTimes(1);
    // A second press while downloading starts no second download.
    await openArcade(store.getState, { transition: now });
    expect(store.getState().download).toEqual({ gameId: ARCADE_GAME_ID, status: 'downloading' });
    expect(store.getState().launchGame).not.toHaveBeenCalled();

    store.setState({ download: { gameId: ARCADE_GAME_ID, status: 'ready' } });
    expect(store.getState().launchGame).toHaveBeenCalledTimes(1);
    expect(store.getState().activeGame).toEqual(arcade);
    // The store clears `ready` later; closing the game must not start it again.
    store.setState({ activeGame: null });
    expect(store.getState().launchGame).toHaveBeenCalledTimes(1);
    stop();
  });

  it('launches an installed arcade at once', async () => {
    const store = fakeLibrary({ catalog: [arcade], installed: [{ manifest: arcade }] });
    await openArcade(store.getState, { transition: now });
    expect(store.getState().launchGame).toHaveBeenCalledWith(arcade);
    expect(store.getState().installGame).not.toHaveBeenCalled();
  });

  it('ends silently when the catalog still lacks the game', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const store = fakeLibrary({ fetchCatalog: vi.fn(() => Promise.reject(new Error('offline'))) });
    await openArcade(store.getState, { transition: now });
    expect(warn).toHaveBeenCalledWith('[App] blade-rush не найдена в catalog — fetchCatalog ещё не закончил?');
    expect(store.getState().installGame).not.toHaveBeenCalled();
  });

  it('does not launch over a running game or for another game', () => {
    const store = fakeLibrary({ catalog: [arcade, { id: 'gem-swap' }] });
    const stop = watchArcadeInstall(store.subscribe);
    store.setState({ download: { gameId: 'gem-swap', status: 'ready' } });
    store.setState({ activeGame: { id: 'gem-swap' }, download: { gameId: ARCADE_GAME_ID, status: 'ready' } });
    expect(store.getState().launchGame).not.toHaveBeenCalled();
    stop();
  });
});
