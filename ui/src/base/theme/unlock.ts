import { THEMES, getTheme, type ThemeDefinition } from './theme-table';

export interface UnlockContext {
  streak: number;
  whitelist: boolean;
  unlockedExtras: readonly string[];
}

/** Whitelist and grants open everything; streak never opens a coming-soon theme. */
export function isUnlocked(id: string, streak: number, whitelist: boolean, extras: readonly string[]): boolean {
  if (whitelist || extras.includes(id)) return true;
  const theme = getTheme(id);
  if (!theme || theme.comingSoon) return false;
  return streak >= theme.unlockDays;
}

export function isUnlockedIn(id: string, ctx: UnlockContext): boolean {
  return isUnlocked(id, ctx.streak, ctx.whitelist, ctx.unlockedExtras);
}

/** The first theme the streak can still earn, by ascending days; none when all are earned. */
export function nextStreakTheme(ctx: UnlockContext): ThemeDefinition | undefined {
  return [...THEMES]
    .filter((theme) => !theme.comingSoon && !isUnlockedIn(theme.id, ctx))
    .sort((a, b) => a.unlockDays - b.unlockDays)[0];
}
