import { create } from 'zustand';
import { getApiBase, safeGetItem, safeSetItem } from '../../base';
import { useHoursStore } from '../../mining';

export const LS_FORTUNE_COOKIE_SHOWN = 'fortune_cookie_shown_date';

/** The server's reply; any field may be missing. */
export interface FortuneCookieResult {
  alreadyClaimed?: boolean;
  newStreak?: number;
  earned?: number;
  streak?: number;
  dailyRemaining?: number;
  /** The hour bank after the claim. */
  balance?: number;
}

interface FortuneCookieState {
  visible: boolean;
  result: FortuneCookieResult | null;
  loading: boolean;
  /** The claim was refused or never answered: no reward to show; the modal offers a retry. */
  failed: boolean;
  /** The streak of the last granted cookie; outlives the modal (profile, theme upkeep). */
  lastStreak: number | null;
  shouldShow(): boolean;
  claim(walletName: string): Promise<void>;
  dismiss(): void;
  /** Another session begins: nothing of the last one's cookie stays. */
  reset(): void;
}

const isRecord = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/**
 * A refusal: an `error` in the body, or an unsuccessful status without a cookie's fields (a reply such
 * as "already claimed" may come with an unsuccessful status and still describe the cookie).
 */
function isRefusal(ok: boolean, body: Record<string, unknown>): boolean {
  if (typeof body.error === 'string' && body.error) return true;
  return !ok && !('alreadyClaimed' in body) && !('newStreak' in body);
}

const todayUtc = (): string => new Date().toISOString().slice(0, 10);

export const useFortuneCookieStore = create<FortuneCookieState>()((set) => ({
  visible: false,
  result: null,
  loading: false,
  failed: false,
  lastStreak: null,

  shouldShow: () => safeGetItem(LS_FORTUNE_COOKIE_SHOWN) !== todayUtc(),

  async claim(walletName) {
    set({ loading: true, visible: true, failed: false, result: null });
    // Marked before sending: a claim that fails is not retried by itself the same day (the modal's retry is the user's).
    safeSetItem(LS_FORTUNE_COOKIE_SHOWN, todayUtc());
    try {
      const res = await fetch(`${getApiBase()}/hours/fortune-cookie`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ wallet: walletName }),
      });
      const body: unknown = await res.json();
      const fields = isRecord(body) ? body : {};
      if (isRefusal(res.ok, fields)) {
        console.warn('[fortune-cookie] claim refused:', res.status, fields.error ?? '');
        set({ failed: true, loading: false });
        return;
      }
      const result = fields as FortuneCookieResult;
      set({ result, loading: false, ...(finite(result.newStreak) ? { lastStreak: result.newStreak } : {}) });
      // The reply carries the bank after the grant: the header shows it without waiting for a refresh.
      if (finite(result.balance) && result.balance >= 0) useHoursStore.setState({ balance: result.balance });
    } catch (err) {
      console.error('[fortune-cookie] claim error:', err);
      set({ failed: true, loading: false });
    }
  },

  dismiss() {
    set({ visible: false, result: null, failed: false });
  },

  reset() {
    set({ visible: false, result: null, failed: false, loading: false, lastStreak: null });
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
