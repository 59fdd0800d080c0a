import { afterEach, describe, expect, it, vi } from 'vitest';
import { type GameCatalogEntry, type InstalledGame, useGameLibraryStore } from '../../games';
import { ARCADE_GAME_ID, watchArcadeInstall } from './arcade';
import { playGame } from './play-game';

const entry = (id: string) => ({ id, name: id, version: '1.0.0', bundleUrl: `/bundles/${id}.zip`, bundleSize: 1 }) as GameCatalogEntry;
const record = (e: GameCatalogEntry): InstalledGame => ({ manifest: e, cachedVersion: e.version, installedAt: 1, lastPlayedAt: null });
const settle = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => vi.restoreAllMocks());

describe('"Play" from a leaderboard', () => {
  it.each([
    ['the arcade game, launched by the shell\'s watch', ARCADE_GAME_ID],
    ['any other game, launched after its installation', 'gem-swap'],
  ])('installs and starts %s exactly once', async (_name, id) => {
    const game = entry(id);
    const launchGame = vi.fn(async (e: GameCatalogEntry) => useGameLibraryStore.setState({ activeGame: { manifest: e, entryUrl: '/x' } }));
    const installGame = vi.fn(async (e: GameCatalogEntry) => {
      useGameLibraryStore.setState({ installed: [record(e)], download: { gameId: e.id, status: 'ready', progress: 1 } });
    });
    useGameLibraryStore.setState({ catalog: [game], installed: [], download: null, activeGame: null, installGame, launchGame });
    const stop = watchArcadeInstall(useGameLibraryStore.subscribe);
    playGame(id);
    await settle();
    stop();
    expect(installGame).toHaveBeenCalledOnce();
    expect(launchGame).toHaveBeenCalledOnce();
  });
});
