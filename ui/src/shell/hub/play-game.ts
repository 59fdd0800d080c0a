import { useGameLibraryStore } from '../../games';
import { ARCADE_GAME_ID } from './arcade';

/** "Play" on a leaderboard card: launch when installed, else install and launch when installed. */
export function playGame(gameId: string): void {
  const library = useGameLibraryStore.getState();
  const entry = library.catalog.find((e) => e.id === gameId);
  if (!entry) return;
  const play = async () => {
    if (!library.installed.some((r) => r.manifest.id === gameId)) {
      await library.installGame(entry);
      if (!useGameLibraryStore.getState().installed.some((r) => r.manifest.id === gameId)) return;
      // The arcade game's finished download is launched by the shell's watch: a second launch here
      // would start it twice.
      if (gameId === ARCADE_GAME_ID) return;
    }
    await useGameLibraryStore.getState().launchGame(entry);
  };
  play().catch(() => {});
}
