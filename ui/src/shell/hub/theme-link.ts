import { useEffect } from 'react';
import { useThemeStore } from '../../base';

/**
 * Where the shell meets the theme store: the daily login's rewards and the upkeep of streak and
 * whitelist. The document follows the store by itself (bootTheme at start-up).
 */
export const themeLink = {
  setStreak(streak: number): void {
    useThemeStore.getState().setStreak(streak);
  },
  unlockTheme(themeId: string): void {
    useThemeStore.getState().unlockTheme(themeId);
  },
};

/** Runs inside the shell for its whole life. */
export function useThemeUpkeep(cookieStreak: number | undefined, isWhitelisted: boolean): void {
  useEffect(() => {
    const themes = useThemeStore.getState();
    if (cookieStreak !== undefined && cookieStreak !== themes.streak) themes.setStreak(cookieStreak);
  }, [cookieStreak]);
  useEffect(() => {
    const themes = useThemeStore.getState();
    if (isWhitelisted !== themes.whitelist) themes.setWhitelist(isWhitelisted);
  }, [isWhitelisted]);
}
