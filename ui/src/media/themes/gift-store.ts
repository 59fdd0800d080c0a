import { create } from 'zustand';

export const LS_GIFT_SEEN = 'tq:gift-arcade-seen';

export interface GiftState {
  isOpen: boolean;
  giftThemeId: string | null;
  open(themeId: string): void;
  close(): void;
  /** Once per browser profile; an unreadable storage counts as seen, so it never nags. */
  shouldShowGift(): boolean;
}

export const useGiftStore = create<GiftState>()((set) => ({
  isOpen: false,
  giftThemeId: null,
  open(themeId) {
    set({ isOpen: true, giftThemeId: themeId });
  },
  close() {
    try {
      localStorage.setItem(LS_GIFT_SEEN, '1');
    } catch {
      // Storage full or blocked: the gift may show once more; nothing else to do.
    }
    set({ isOpen: false, giftThemeId: null });
  },
  shouldShowGift() {
    try {
      return localStorage.getItem(LS_GIFT_SEEN) !== '1';
    } catch {
      return false;
    }
  },
}));
