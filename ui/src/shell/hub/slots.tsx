/**
 * The places where other parts of the hub plug into the shell. Each slot has a plain working state
 * until its part exists: nothing shown, or a view that says what is there.
 */
import { startTransition, useEffect } from 'react';
import { useGameLibraryStore } from '../../games';
import { useLocaleStore, useT } from '../i18n';
import { openArcade, watchArcadeInstall } from './arcade';
import { Backdrop } from './backdrop';

export interface GameLibrarySlotProps {
  onBack(): void;
  onOpenArcade(): void;
}

/** The `games` view: the game library with its arcade card. */
export function GameLibrarySlot({ onBack }: GameLibrarySlotProps) {
  const t = useT();
  return (
    <section className="hub-view">
      <Backdrop />
      <header className="view-head">
        <h1 className="view-title">{t('nav.games')}</h1>
        <button type="button" className="btn btn-small btn-ghost" onClick={onBack}>
          ← {t('common.back')}
        </button>
      </header>
    </section>
  );
}

/** The running game, over everything but the cookie and onboarding; until the runner exists, its name and a way back. */
export function GameRunnerSlot() {
  const game = useGameLibraryStore((s) => s.activeGame);
  const closeGame = useGameLibraryStore((s) => s.closeGame);
  if (!game) return null;
  return (
    <section className="hub-view">
      <header className="view-head">
        <h1 className="view-title">{game.manifest.name}</h1>
        <button type="button" className="icon-btn" aria-label="Close" onClick={() => startTransition(closeGame)}>
          ×
        </button>
      </header>
    </section>
  );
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

/** Above every root screen: the update prompt. */
export function UpdatePromptSlot() {
  return null;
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
