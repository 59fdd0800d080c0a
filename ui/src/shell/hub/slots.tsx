/**
 * The places where other parts of the hub plug into the shell. Each slot has a plain working state
 * until its part exists: nothing shown, or a view that says what is there.
 */
import { useT } from '../i18n';

export interface GameLibrarySlotProps {
  onBack(): void;
  onOpenArcade(): void;
}

/** The `games` view: the game library with its arcade card. */
export function GameLibrarySlot({ onBack }: GameLibrarySlotProps) {
  const t = useT();
  return (
    <section className="hub-view view-empty">
      <h1 className="view-title">{t('nav.games')}</h1>
      <p className="view-empty-text">—</p>
      <button type="button" className="btn btn-small" onClick={onBack}>
        {t('common.back')}
      </button>
    </section>
  );
}

/** The running game, over everything but the cookie and onboarding. */
export function GameRunnerSlot() {
  return null;
}

/** Whether a game is running; the shell then shows only the runner. */
export function useActiveGameSlot(): boolean {
  return false;
}

/** Called once the shell is shown: fills an empty catalog. */
export function useCatalogSlot(): void {}

/** The arcade shortcut of the library's featured card. */
export function openArcadeSlot(): void {}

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

/** The settings screen inside the profile's settings sub-view. */
export function SettingsScreenSlot() {
  return null;
}

/** Above every root screen: the update prompt. */
export function UpdatePromptSlot() {
  return null;
}

/** Above every root screen: the one-time gift. */
export function GiftModalSlot() {
  return null;
}

/** "Play" on a leaderboard card: launch when installed, else install and launch when ready. */
export function playGameSlot(gameId: string): void {
  void gameId;
}
