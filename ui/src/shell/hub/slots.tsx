/**
 * The places where other parts of the hub plug into the shell. Each slot has a plain working state
 * until its part exists: nothing shown, or a view that says what is there.
 */
import { lazy, startTransition, useEffect } from 'react';
import { useGameLibraryStore } from '../../games';
import { useLocaleStore, useT } from '../i18n';
import { openArcade, watchArcadeInstall } from './arcade';
import { Backdrop } from './backdrop';

const GameLibraryView = lazy(() => import('../../games/library/game-library-view').then((m) => ({ default: m.GameLibraryView })));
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
  return null;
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
  return null;
}

/** The music player card on the profile. */
export function MusicCardSlot() {
  return null;
}

/** Themes and skins on the profile. */
export function SkinsPanelSlot() {
  return null;
}

/** The settings screen inside the profile's settings sub-view; until it exists, the language. */
export function SettingsScreenSlot() {
  const t = useT();
  const locale = useLocaleStore((s) => s.locale);
  const setLocale = useLocaleStore((s) => s.setLocale);
  return (
    <>
      <h1 className="view-title">{t('nav.settings')}</h1>
      <div className="chips" role="group" aria-label="Language">
        {(['en', 'ru'] as const).map((code) => (
          <button key={code} type="button" className={`chip${locale === code ? ' is-active' : ''}`} aria-pressed={locale === code} onClick={() => setLocale(code)}>
            {code === 'en' ? 'English' : 'Русский'}
          </button>
        ))}
      </div>
    </>
  );
}

/** Above every root screen: the one-time gift. */
export function GiftModalSlot() {
  return null;
}

/** "Play" on a leaderboard card: launch when installed, else install and launch when installed. */
export function playGameSlot(gameId: string): void {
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
