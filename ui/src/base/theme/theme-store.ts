import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '../persisted-store';
import { DEFAULT_THEME_ID, getTheme, type ThemeDefinition } from './theme-table';
import { isUnlockedIn } from './unlock';

export const LS_THEME = 'tapquarry-theme';
export const PREVIEW_MS = 8000;

export interface ThemeState {
  /** Stored as chosen; shown only while unlocked. */
  selected: string;
  previewing: string | null;
  streak: number;
  whitelist: boolean;
  unlockedExtras: string[];
  setTheme(id: string): void;
  setStreak(days: number): void;
  setWhitelist(flag: boolean): void;
  unlockTheme(id: string): void;
  startPreview(id: string | null): void;
  stopPreview(): void;
}

let previewTimer: ReturnType<typeof setTimeout> | null = null;

function cancelPreviewTimer(): void {
  if (previewTimer !== null) clearTimeout(previewTimer);
  previewTimer = null;
}

export const useThemeStore = create<ThemeState>()(
  persist(
    (set, get) => ({
      selected: DEFAULT_THEME_ID,
      previewing: null,
      streak: 0,
      whitelist: false,
      unlockedExtras: [],
      setTheme(id) {
        cancelPreviewTimer();
        set({ selected: id, previewing: null });
      },
      setStreak(days) {
        set({ streak: days });
      },
      setWhitelist(flag) {
        set({ whitelist: flag });
      },
      unlockTheme(id) {
        if (!get().unlockedExtras.includes(id)) set({ unlockedExtras: [...get().unlockedExtras, id] });
      },
      startPreview(id) {
        cancelPreviewTimer();
        if (id === null) {
          set({ previewing: null });
          return;
        }
        set({ previewing: id });
        previewTimer = setTimeout(() => {
          previewTimer = null;
          set({ previewing: null });
        }, PREVIEW_MS);
      },
      stopPreview() {
        cancelPreviewTimer();
        set({ previewing: null });
      },
    }),
    persistOptions<ThemeState, Pick<ThemeState, 'selected' | 'unlockedExtras'>>(LS_THEME, {
      partialize: (s) => ({ selected: s.selected, unlockedExtras: s.unlockedExtras }),
      merge: (persisted, current) => ({ ...current, ...readStoredTheme(persisted) }),
    }),
  ),
);

/**
 * The fields of a stored theme state that have their right shape (another window, an older build or
 * a hand edit may have written anything): `selected` as text, `unlockedExtras` as a list of texts.
 */
export function readStoredTheme(stored: unknown): Partial<Pick<ThemeState, 'selected' | 'unlockedExtras'>> {
  if (!stored || typeof stored !== 'object') return {};
  const { selected, unlockedExtras } = stored as Record<string, unknown>;
  return {
    ...(typeof selected === 'string' ? { selected } : {}),
    ...(Array.isArray(unlockedExtras) ? { unlockedExtras: unlockedExtras.filter((id): id is string => typeof id === 'string') } : {}),
  };
}

/** The theme on screen: a preview, else the selection while it is unlocked, else the default. */
export function getEffectiveTheme(state: ThemeState = useThemeStore.getState()): ThemeDefinition {
  const previewed = state.previewing ? getTheme(state.previewing) : undefined;
  if (previewed) return previewed;
  const selected = getTheme(state.selected);
  if (selected && isUnlockedIn(selected.id, state)) return selected;
  return getTheme(DEFAULT_THEME_ID) as ThemeDefinition;
}
