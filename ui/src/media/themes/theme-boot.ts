import { applyEffectiveTheme, initMultiTabThemeSync } from './apply-theme';
import { getEffectiveTheme, useThemeStore, type ThemeState } from '../../base/theme/theme-store';
import './theme-variables.css';
import type { ThemeDefinition } from '../../base/theme/theme-table';

const shownFieldsChanged = (a: ThemeState, b: ThemeState) =>
  a.selected !== b.selected ||
  a.previewing !== b.previewing ||
  a.streak !== b.streak ||
  a.whitelist !== b.whitelist ||
  a.unlockedExtras !== b.unlockedExtras;

/** Calls the listener with the theme on screen whenever anything that decides it changes. */
export function subscribeEffectiveTheme(listener: (theme: ThemeDefinition) => void): () => void {
  return useThemeStore.subscribe((state, prev) => {
    if (shownFieldsChanged(state, prev)) listener(getEffectiveTheme(state));
  });
}

let booted = false;

/** Start-up: paint the stored theme before the first screen and keep the document in step after. */
export function bootTheme(): void {
  if (booted) return;
  booted = true;
  applyEffectiveTheme();
  initMultiTabThemeSync();
  subscribeEffectiveTheme(() => applyEffectiveTheme());
}
