// The game library: catalog, installed registry, the current download and the active game.
import { create } from 'zustand';
import { getApiBase, toast, trackEvent } from '../base';
import { useLocaleStore } from '../base/i18n';
import { isDesktopHost } from '../desktop';
import { deleteGameData, getEntryUrl, MUSIC_PACK_ID } from './file-store';
import { forgetInGameOrigin } from './forget-frame';
import { listInstalled, markPlayed } from './registry';
import { gameText } from './texts';
import type { ActiveGame, GameCatalogEntry, GameDownload, InstalledGame } from './types';

export const READY_CLEAR_MS = 2000;
export const NOT_INSTALLED_ERROR = 'Not installed — reinstall and try again';

export interface GameLibraryState {
  catalog: GameCatalogEntry[];
  isLoadingCatalog: boolean;
  catalogError: string | null;
  installed: InstalledGame[];
  download: GameDownload | null;
  activeGame: ActiveGame | null;
  /** the game whose start waits (for the service worker); its Play does nothing meanwhile */
  launching: string | null;
  fetchCatalog(): Promise<void>;
  installGame(entry: GameCatalogEntry): Promise<void>;
  removeGame(id: string): Promise<void>;
  launchGame(entry: GameCatalogEntry): Promise<void>;
  closeGame(): void;
  refreshInstalled(): void;
}

const messageOf = (err: unknown, fallback: string) => (err instanceof Error ? err.message : fallback);
const say = (key: 'installBusy' | 'removeBusy', name: string) => gameText(useLocaleStore.getState().locale, key, { name });

// The install holding the download slot. Only it may write the slot's progress, ready or error, and the
// slot is busy until it ends (unpacking included), so a second download cannot start beside it.
let slotOwner: symbol | null = null;

async function fetchCatalogJson(): Promise<GameCatalogEntry[]> {
  const res = await fetch(`${getApiBase()}/games`);
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  const type = res.headers.get('content-type') ?? '';
  if (!type.includes('application/json')) throw new Error(`Expected JSON, got ${type}`);
  const body = (await res.json()) as { games?: unknown };
  return Array.isArray(body.games) ? (body.games as GameCatalogEntry[]) : [];
}

export const SW_READY_WAIT_MS = 3000;

/**
 * Outside the host the service worker should control the page before a game starts. `ready` never
 * settles when registration failed, so the wait is bounded.
 */
async function waitForServiceWorker(): Promise<void> {
  if (isDesktopHost() || typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error('timeout')), SW_READY_WAIT_MS);
  });
  try {
    await Promise.race([navigator.serviceWorker.ready, timeout]);
  } catch {
    console.warn('[GameLibrary] SW not ready, launching anyway');
  } finally {
    clearTimeout(timer);
  }
}

export const useGameLibraryStore = create<GameLibraryState>()((set, get) => ({
  catalog: [],
  isLoadingCatalog: false,
  catalogError: null,
  installed: listInstalled(),
  download: null,
  activeGame: null,
  launching: null,

  async fetchCatalog() {
    set({ isLoadingCatalog: true, catalogError: null });
    try {
      const catalog = await fetchCatalogJson();
      set({ catalog, isLoadingCatalog: false });
    } catch (err) {
      console.error('[GameLibrary] Failed to fetch catalog:', err);
      set({ isLoadingCatalog: false, catalogError: messageOf(err, 'Unknown error') });
    }
  },

  async installGame(entry) {
    if (slotOwner) {
      console.warn('[GameLibrary] Download already in progress');
      toast.info(say('installBusy', entry.name ?? entry.id));
      return;
    }
    const owner = Symbol(entry.id);
    slotOwner = owner;
    const gameId = entry.id;
    const mine = () => slotOwner === owner;
    set({ download: { gameId, status: 'downloading', progress: 0 } });
    try {
      // The reader and unpacker load with the first install: the first screen needs none of them.
      const { installBundle } = await import('./install-bundle');
      await installBundle(entry, ({ ratio }) => {
        if (mine()) set({ download: { gameId, status: ratio >= 1 ? 'unpacking' : 'downloading', progress: Math.min(ratio, 1) } });
      });
      if (!mine()) return;
      slotOwner = null;
      set({ download: { gameId, status: 'ready', progress: 1 }, installed: listInstalled() });
      trackEvent('game_bundle_downloaded', { game_id: gameId, game_version: entry.version });
      setTimeout(() => {
        const d = get().download;
        if (d?.status === 'ready' && d.gameId === gameId) set({ download: null });
      }, READY_CLEAR_MS);
    } catch (err) {
      console.error('[GameLibrary] Install failed:', err);
      if (!mine()) return;
      slotOwner = null;
      set({ download: { gameId, status: 'error', progress: 0, error: messageOf(err, 'Download failed') }, installed: listInstalled() });
    }
  },

  async removeGame(id) {
    // Removing under a running install would be undone by it (record and files written back).
    if (slotOwner && get().download?.gameId === id) {
      console.warn('[GameLibrary] Remove refused: download in progress', id);
      const name = get().catalog.find((e) => e.id === id)?.name ?? id;
      toast.info(say('removeBusy', name));
      return;
    }
    // Saves kept on the game's own origin go first, while its page is still there to remove them.
    const entryUrl = id.startsWith(MUSIC_PACK_ID) ? null : getEntryUrl(id);
    if (entryUrl) await forgetInGameOrigin(entryUrl);
    try {
      await deleteGameData(id);
    } catch (err) {
      console.error('[GameLibrary] Remove failed:', err);
    }
    set({ installed: listInstalled() });
  },

  async launchGame(entry) {
    if (get().launching) return; // a start already waits; a second press must not reload the runner
    console.info('[GameLibrary] launchGame start', entry.id, entry.version);
    const entryUrl = getEntryUrl(entry.id);
    if (!entryUrl) {
      console.error('[GameLibrary] Game not installed or registry broken:', entry.id);
      set({ download: { gameId: entry.id, status: 'error', progress: 0, error: NOT_INSTALLED_ERROR } });
      return;
    }
    console.info('[GameLibrary] launchGame entryUrl', entryUrl);
    set({ launching: entry.id });
    try {
      await waitForServiceWorker();
    } finally {
      set({ launching: null });
    }
    markPlayed(entry.id);
    trackEvent('game_opened', { game_id: entry.id, game_version: entry.version });
    set({ activeGame: { manifest: entry, entryUrl } });
  },

  closeGame() {
    set({ activeGame: null });
  },

  refreshInstalled() {
    set({ installed: listInstalled() });
  },
}));
