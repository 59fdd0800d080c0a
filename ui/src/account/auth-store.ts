import { create } from 'zustand';
import { identifyAnalyticsUser, resetAnalytics } from './analytics';
import { idbService } from './idb-service';
import { LS_PLAY_ONLY_MODE, safeRemoveItem, safeSetItem, setLastWalletNameGuarded } from './local-keys';
import type { AuthUser, StreakInfo } from './types';

export type AuthStep =
  | 'idle'
  | 'generating_keys'
  | 'needs_miner_address'
  | 'awaiting_wallet_confirm'
  | 'authorized'
  | 'error';

export const INITIAL_STREAK: StreakInfo = { currentDays: 0, lastActiveDate: '', longestStreak: 0 };

interface AuthState {
  step: AuthStep;
  user: AuthUser | null;
  streak: StreakInfo;
  error: string | null;
  isReconfirm: boolean;
  loading: boolean;
  restoreSession(walletName: string): Promise<boolean>;
  startPlayOnlySession(walletName: string): void;
  logout(): void;
  clearError(): void;
}

const initialFields = () => ({
  step: 'idle' as AuthStep,
  user: null,
  streak: { ...INITIAL_STREAK },
  error: null,
  isReconfirm: false,
  loading: false,
});

export const useAuthStore = create<AuthState>()((set, get) => ({
  ...initialFields(),

  async restoreSession(walletName) {
    try {
      const record = await idbService.loadWalletData(walletName);
      if (!record || !record.user?.isAuthorized) return false;
      console.log('[restoreSession] walletName:', record.user.walletName);
      console.log('[restoreSession] minerAddress:', record.user.minerAddress);
      set({ user: record.user, streak: record.streak ?? { ...INITIAL_STREAK }, step: 'authorized' });
      return true;
    } catch (err) {
      console.error('[restoreSession] Failed to load wallet data:', err);
      return false;
    }
  },

  startPlayOnlySession(rawName) {
    const walletName = rawName.trim().toLowerCase();
    if (!walletName) return;
    setLastWalletNameGuarded(walletName);
    safeSetItem(LS_PLAY_ONLY_MODE, '1');
    const user: AuthUser = {
      walletName,
      minerAddress: '',
      miningKeys: { public: '', secret: '', deep_link: '' },
      isAuthorized: true,
      activatedAt: Date.now(),
      isGuest: true,
    };
    identifyAnalyticsUser(walletName, { mode: 'play_only' });
    set({ user, step: 'authorized', error: null, loading: false, isReconfirm: false });
  },

  logout() {
    const user = get().user;
    if (user) {
      idbService.deleteWalletData(user.walletName).catch((err: unknown) => console.error('[auth] logout: delete failed:', err));
    }
    safeRemoveItem(LS_PLAY_ONLY_MODE);
    resetAnalytics();
    set(initialFields());
  },

  clearError() {
    set((s) => ({ error: null, step: s.user?.isAuthorized ? 'authorized' : 'idle' }));
  },
}));
