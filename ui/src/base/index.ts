// What every room shares: texts and languages, toasts, small hooks, the brand mark, server addresses,
// local storage, analytics, interface sounds, the hub's theme state and timers that keep their time.
// The small hooks (use-count-up, use-copy-flash, copy-text) are imported by path: lazy views use them.
export * from './constants';
export { getApiBase, getGamesOrigin, getServerOrigin } from './server';
export { safeGetItem, safeRemoveItem, safeSetItem } from './safe-storage';
export { persistOptions } from './persisted-store';
export type { Analytics } from './analytics';
export {
  LS_ANALYTICS_OPTED_OUT,
  identifyAnalyticsUser,
  initAnalytics,
  isAnalyticsOptedOut,
  resetAnalytics,
  setAnalyticsOptOut,
  trackEvent,
} from './analytics';
export * from './i18n';
export * from './toasts';
export { BrandMark } from './brand-mark';
export type { EffectName, SoundSettings } from './sound-engine';
export { LS_SOUND_PREFS, SoundEngine, SoundEngineImpl } from './sound-engine';
export type { ThemeDefinition, ThemeId } from './theme/theme-table';
export { DEFAULT_THEME_ID, THEMES, THEME_IDS, getTheme, isThemeId } from './theme/theme-table';
export type { UnlockContext } from './theme/unlock';
export { isUnlocked, isUnlockedIn, nextStreakTheme } from './theme/unlock';
export type { ThemeState } from './theme/theme-store';
export { LS_THEME, PREVIEW_MS, getEffectiveTheme, useThemeStore } from './theme/theme-store';
export { startDeferredWorkerTimer, startWorkerTimer, stopWorkerTimer } from './timers/worker-timer';
