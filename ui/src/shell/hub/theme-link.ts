/**
 * Where the shell meets the theme store: the daily login's rewards and the upkeep that keeps the
 * document's theme in step with streak, whitelist and selection. Plain until themes exist.
 */
export const themeLink = {
  setStreak(streak: number): void {
    void streak;
  },
  unlockTheme(themeId: string): void {
    void themeId;
  },
};

/** Runs inside the shell for its whole life. */
export function useThemeUpkeep(cookieStreak: number | undefined, isWhitelisted: boolean): void {
  void cookieStreak;
  void isWhitelisted;
}
