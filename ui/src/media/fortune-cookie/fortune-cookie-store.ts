import { create } from 'zustand';
import { getApiBase, safeGetItem, safeSetItem } from '../../base';

export const LS_FORTUNE_COOKIE_SHOWN = 'fortune_cookie_shown_date';

/** The server's reply; any field may be missing. */
export interface FortuneCookieResult {
  alreadyClaimed?: boolean;
  newStreak?: number;
  earned?: number;
  streak?: number;
  dailyRemaining?: number;
}

interface FortuneCookieState {
  visible: boolean;
  result: FortuneCookieResult | null;
  loading: boolean;
  shouldShow(): boolean;
  claim(walletName: string): Promise<void>;
  dismiss(): void;
}

const FAILED_CLAIM: FortuneCookieResult = { alreadyClaimed: false, streak: 0, newStreak: 1, earned: 0, dailyRemaining: 0 };

const todayUtc = (): string => new Date().toISOString().slice(0, 10);

export const useFortuneCookieStore = create<FortuneCookieState>()((set) => ({
  visible: false,
  result: null,
  loading: false,

  shouldShow: () => safeGetItem(LS_FORTUNE_COOKIE_SHOWN) !== todayUtc(),

  async claim(walletName) {
    set({ loading: true, visible: true });
    // Marked before sending: a claim that fails is not retried the same day.
    safeSetItem(LS_FORTUNE_COOKIE_SHOWN, todayUtc());
    try {
      const res = await fetch(`${getApiBase()}/hours/fortune-cookie`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ wallet: walletName }),
      });
      const body: unknown = await res.json();
      const result = body && typeof body === 'object' && !Array.isArray(body) ? (body as FortuneCookieResult) : {};
      set({ result, loading: false });
    } catch (err) {
      console.error('[fortune-cookie] claim error:', err);
      set({ result: { ...FAILED_CLAIM }, loading: false });
    }
  },

  dismiss() {
    set({ visible: false, result: null });
  },
}));

/** The shown values, with the fallbacks for missing fields. */
export function cookieFigures(result: FortuneCookieResult | null): { streak: number; earned: number; claimed: boolean } {
  const n = typeof result?.newStreak === 'number' && Number.isFinite(result.newStreak) ? result.newStreak : 1;
  const e = typeof result?.earned === 'number' && Number.isFinite(result.earned) ? result.earned : n;
  return { streak: n, earned: e, claimed: result?.alreadyClaimed === true };
}

export const STREAK_CROWN_AT = 12;
export const STREAK_DOTS = 12;

/** The streak the next theme unlocks at, and how far the bar is filled (percent). */
export function nextThemeProgress(streak: number): { target: number; percent: number } {
  const target = streak < 7 ? 7 : streak < 14 ? 14 : streak < 21 ? 21 : 28;
  return { target, percent: Math.min(100, (streak / target) * 100) };
}
