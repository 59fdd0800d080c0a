import { useGameLibraryStore } from '../../games';

/** "Play" on a leaderboard card: launch when installed, else install and launch when installed. */
export function playGame(gameId: string): void {
  const library = useGameLibraryStore.getState();
  const entry = library.catalog.find((e) => e.id === gameId);
  if (!entry) return;
  const play = async () => {
    if (!library.installed.some((r) => r.manifest.id === gameId)) {
      await library.installGame(entry);
      if (!useGameLibraryStore.getState().installed.some((r) => r.manifest.id === gameId)) return;
    }
    await useGameLibraryStore.getState().launchGame(entry);
  };
  play().catch(() => {});
}
