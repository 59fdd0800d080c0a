import { create } from 'zustand';
import { LS_LAST_WALLET_NAME, getLastWalletName, idbService, isPlayOnlyMode, useAuthStore } from '../account';
import { APP_ID, identifyAnalyticsUser, safeGetItem, safeRemoveItem, safeSetItem, trackEvent } from '../base';

/** The application identifier the stored data belongs to. */
export const LS_APPID_MIGRATED = 'appid_migrated';

interface BootState {
  /** The start-up restore still runs; the loading screen shows. */
  booting: boolean;
  /** Stored data belongs to another application identifier; the migration notice shows. */
  migrationNeeded: boolean;
  runMigration(): Promise<void>;
}

export const useBootStore = create<BootState>()((set) => ({
  booting: true,
  migrationNeeded: false,
  async runMigration() {
    const name = getLastWalletName();
    if (name) {
      try {
        await idbService.deleteWalletData(name);
        await idbService.clearSession(name);
        console.log('[migration] cleared IDB for wallet:', name);
      } catch (err) {
        console.warn('[migration] failed to clear IDB:', err);
      }
      safeRemoveItem(LS_LAST_WALLET_NAME);
    }
    safeSetItem(LS_APPID_MIGRATED, APP_ID);
    set({ migrationNeeded: false, booting: false });
  },
}));

/** Migration check, then the restore of the last session. Runs once when the root screen mounts. */
export async function bootSession(): Promise<void> {
  const done = () => useBootStore.setState({ booting: false });
  if (safeGetItem(LS_APPID_MIGRATED) !== APP_ID) {
    if (getLastWalletName()) {
      useBootStore.setState({ migrationNeeded: true, booting: false });
      return;
    }
    safeSetItem(LS_APPID_MIGRATED, APP_ID);
  }
  const name = getLastWalletName();
  trackEvent('app_opened', { is_first_open: !name });
  if (!name) {
    done();
    return;
  }
  identifyAnalyticsUser(name, { method: 'restore' });
  const auth = useAuthStore.getState();
  if (isPlayOnlyMode()) {
    auth.startPlayOnlySession(name);
    done();
    return;
  }
  try {
    await auth.restoreSession(name);
  } finally {
    done();
  }
}
