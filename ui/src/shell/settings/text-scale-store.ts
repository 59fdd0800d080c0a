import { create } from 'zustand';
import { safeGetItem, safeSetItem } from '../../base';

export const LS_TEXT_SCALE = 'tq-text-scale';

export const TEXT_SCALES = ['normal', 'big', 'huge'] as const;
export type TextScale = (typeof TEXT_SCALES)[number];

const FACTORS: Record<TextScale, number> = { normal: 1, big: 1.15, huge: 1.3 };
const BASE_PX = 16;

function storedScale(): TextScale {
  const raw = safeGetItem(LS_TEXT_SCALE);
  return (TEXT_SCALES as readonly string[]).includes(raw ?? '') ? (raw as TextScale) : 'normal';
}

function applyScale(scale: TextScale): void {
  const root = document.documentElement;
  // Rounded so that 16 × 1.15 reads 18.4px, not 18.399999999999999px.
  root.style.fontSize = `${Math.round(BASE_PX * FACTORS[scale] * 100) / 100}px`;
  root.setAttribute('data-tq-text-scale', scale);
}

interface TextScaleState {
  scale: TextScale;
  setScale(scale: TextScale): void;
}

export const useTextScaleStore = create<TextScaleState>()((set) => ({
  scale: storedScale(),
  setScale(scale) {
    safeSetItem(LS_TEXT_SCALE, scale);
    applyScale(scale);
    set({ scale });
  },
}));

/** Start-up: the stored size before the first screen is drawn. */
export function bootTextScale(): void {
  applyScale(useTextScaleStore.getState().scale);
}
