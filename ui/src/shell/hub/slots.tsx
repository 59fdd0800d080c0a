/**
 * The places where other parts of the hub plug into the shell.
 */
import { Suspense, lazy, startTransition, useEffect } from 'react';
import { useGameLibraryStore } from '../../games';
import { MusicToggle, useGiftStore } from '../../media';
import { openArcade, watchArcadeInstall } from './arcade';
import { Backdrop } from './backdrop';

const GameLibraryView = lazy(() => import('../../games/library/game-library-view').then((m) => ({ default: m.GameLibraryView })));
// Views of the media and settings parts, loaded when first shown.
const MusicSection = lazy(() => import('../../media/music/music-pack-cards').then((m) => ({ default: m.MusicSection })));
const MusicPlayerCard = lazy(() => import('../../media/music/music-player-card').then((m) => ({ default: m.MusicPlayerCard })));
const SkinsPanel = lazy(() => import('../../media/themes/skins-panel').then((m) => ({ default: m.SkinsPanel })));
const GiftModal = lazy(() => import('../../media/themes/gift-modal').then((m) => ({ default: m.GiftModal })));
const SettingsScreen = lazy(() => import('../settings/settings-screen').then((m) => ({ default: m.SettingsScreen })));
const GameRunner = lazy(() => import('../../games/runner/game-runner').then((m) => ({ default: m.GameRunner })));

export interface GameLibrarySlotProps {
  onBack(): void;
  onOpenArcade(): void;
}

/** The `games` view: the game library with its arcade card (lazy; the shell holds the Suspense). */
export function GameLibrarySlot({ onBack, onOpenArcade }: GameLibrarySlotProps) {
  return <GameLibraryView onBack={onBack} onOpenArcade={onOpenArcade} musicSection={<MusicLibrarySlot />} backdrop={<Backdrop />} />;
}

/** The music packs' cards inside the games view. */
export function MusicLibrarySlot() {
  return (
    <Suspense fallback={null}>
      <MusicSection />
    </Suspense>
  );
}

/** The running game, over everything but the cookie and onboarding. */
export function GameRunnerSlot() {
  const game = useGameLibraryStore((s) => s.activeGame);
  const closeGame = useGameLibraryStore((s) => s.closeGame);
  if (!game) return null;
  return <GameRunner entryUrl={game.entryUrl} manifest={game.manifest} onClose={() => startTransition(closeGame)} />;
}

/** Whether a game is running; the shell then shows only the runner. */
export function useActiveGameSlot(): boolean {
  return useGameLibraryStore((s) => s.activeGame !== null);
}

/**
 * For the life of the shell: fills an empty catalog, and starts the arcade game once the download
 * that its shortcut began is ready.
 */
export function useLibrarySlot(): void {
  useEffect(() => {
    const library = useGameLibraryStore.getState();
    // Failures are kept by the library store itself.
    if (library.catalog.length === 0) library.fetchCatalog().catch(() => {});
    return watchArcadeInstall(useGameLibraryStore.subscribe);
  }, []);
}

/** The arcade shortcut of the library's featured card. */
export function openArcadeSlot(): void {
  void openArcade(useGameLibraryStore.getState, { transition: startTransition });
}

/** Music on/off in the hub header. */
export function MusicToggleSlot() {
  return <MusicToggle />;
}

/** The music player card on the profile. */
export function MusicCardSlot() {
  return (
    <Suspense fallback={null}>
      <MusicPlayerCard />
    </Suspense>
  );
}

/** Themes and skins on the profile. */
export function SkinsPanelSlot() {
  return (
    <Suspense fallback={null}>
      <SkinsPanel />
    </Suspense>
  );
}

/** The settings screen inside the profile's settings sub-view; until it exists, the language. */
export function SettingsScreenSlot() {
  return (
    <Suspense fallback={null}>
      <SettingsScreen />
    </Suspense>
  );
}

/** Above every root screen: the one-time gift. */
export function GiftModalSlot() {
  // Loaded only for the one time it shows.
  const open = useGiftStore((g) => g.isOpen);
  return open ? (
    <Suspense fallback={null}>
      <GiftModal />
    </Suspense>
  ) : null;
}
