import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '../../base';
import { MINING_SESSION_MS } from '../session-length';

export const TAPS_PER_EPOCH_OPTIONS = [50, 60, 70, 80, 90, 100] as const;
export const DEFAULT_TAPS_PER_EPOCH = 70;
export const SESSIONS_PER_EPOCH = 10;
export const TAP_SETTINGS_KEY = 'mining-app-tap-settings';

function isTapsOption(value: unknown): value is number {
  return typeof value === 'number' && (TAPS_PER_EPOCH_OPTIONS as readonly number[]).includes(value);
}

interface TapSettingsState {
  tapsPerEpoch: number;
  setTapsPerEpoch(value: number): void;
}

export const useTapSettingsStore = create<TapSettingsState>()(
  persist(
    (set) => ({
      tapsPerEpoch: DEFAULT_TAPS_PER_EPOCH,
      setTapsPerEpoch(value) {
        if (!isTapsOption(value)) return;
        set({ tapsPerEpoch: value });
      },
    }),
    {
      ...persistOptions<TapSettingsState, { tapsPerEpoch: number }>(TAP_SETTINGS_KEY, {
        version: 1,
        partialize: (s) => ({ tapsPerEpoch: s.tapsPerEpoch }),
      }),
      // A stored value outside the options (edited by hand, older build) keeps the default.
      merge: (stored, current) => {
        const value = (stored as { tapsPerEpoch?: unknown } | undefined)?.tapsPerEpoch;
        return isTapsOption(value) ? { ...current, tapsPerEpoch: value } : current;
      },
    },
  ),
);

/** Interval between automatic taps for a tap speed given in taps per epoch. */
export function tapIntervalFor(tapsPerEpoch: number): number {
  const perSession = tapsPerEpoch / SESSIONS_PER_EPOCH;
  if (!(perSession > 0)) return 2000;
  return Math.max(1000, Math.floor(MINING_SESSION_MS / perSession));
}

export function getAutoTapIntervalMs(): number {
  return tapIntervalFor(useTapSettingsStore.getState().tapsPerEpoch);
}
