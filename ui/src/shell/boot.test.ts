import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const analytics = vi.hoisted(() => ({
  trackEvent: vi.fn(),
  identifyAnalyticsUser: vi.fn(),
  resetAnalytics: vi.fn(),
  initAnalytics: vi.fn(async () => {}),
  setAnalyticsOptOut: vi.fn(),
  isAnalyticsOptedOut: vi.fn(() => false),
}));
vi.mock('../base/analytics', () => analytics);

const APP_ID = '0x0000000000000000000000000000000000000000000000000000000000000007';
const alice = {
  walletName: 'alice',
  minerAddress: `0:${'a'.repeat(64)}`,
  miningKeys: { public: 'b'.repeat(64), secret: 'c'.repeat(64), deep_link: 'https://link.example/k' },
  isAuthorized: true,
  activatedAt: 1,
};
const streak = { currentDays: 1, lastActiveDate: '2026-12-15', longestStreak: 1 };

async function load() {
  vi.resetModules();
  const account = await import('../account');
  const boot = await import('./boot-store');
  return { ...account, ...boot };
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
  vi.clearAllMocks();
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

describe('start-up restore', () => {
  it('first start ever: marks the identifier, records a first open and shows sign-in', async () => {
    const m = await load();
    await m.bootSession();
    expect(localStorage.getItem('appid_migrated')).toBe(APP_ID);
    expect(analytics.trackEvent).toHaveBeenCalledWith('app_opened', { is_first_open: true });
    expect(m.useBootStore.getState()).toMatchObject({ booting: false, migrationNeeded: false });
    expect(m.useAuthStore.getState().step).toBe('idle');
  });

  it.each([[null], ['0x01']])('stored wallet with identifier %j: notice first, then a clean slate', async (marker) => {
    const m = await load();
    await m.idbService.saveWalletData(alice, streak);
    await m.idbService.saveSession({ id: 'alice', walletName: 'alice', startedAt: 1, durationMs: 15000, taps: 0, savedAt: 1 });
    localStorage.setItem('lastWalletName', 'alice');
    if (marker) localStorage.setItem('appid_migrated', marker);

    await m.bootSession();
    expect(m.useBootStore.getState()).toMatchObject({ booting: false, migrationNeeded: true });
    expect(analytics.trackEvent).not.toHaveBeenCalled();
    expect(m.useAuthStore.getState().step).toBe('idle');

    await m.useBootStore.getState().runMigration();
    expect(m.useBootStore.getState()).toMatchObject({ booting: false, migrationNeeded: false });
    expect(await m.idbService.loadWalletData('alice')).toBeNull();
    expect(await m.idbService.loadSession('alice')).toBeNull();
    expect(localStorage.getItem('lastWalletName')).toBeNull();
    expect(localStorage.getItem('appid_migrated')).toBe(APP_ID);
  });

  it('migration goes on when the database refuses', async () => {
    const m = await load();
    localStorage.setItem('lastWalletName', 'alice');
    vi.spyOn(m.idbService, 'deleteWalletData').mockRejectedValue(new Error('blocked'));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await m.useBootStore.getState().runMigration();
    expect(warn).toHaveBeenCalledWith('[migration] failed to clear IDB:', expect.any(Error));
    expect(localStorage.getItem('lastWalletName')).toBeNull();
    expect(localStorage.getItem('appid_migrated')).toBe(APP_ID);
  });

  it('restores a play-only session without touching the database', async () => {
    const m = await load();
    localStorage.setItem('appid_migrated', APP_ID);
    localStorage.setItem('lastWalletName', 'alice');
    localStorage.setItem('playOnlyMode', '1');
    const loadSpy = vi.spyOn(m.idbService, 'loadWalletData');
    await m.bootSession();
    expect(loadSpy).not.toHaveBeenCalled();
    expect(m.useAuthStore.getState()).toMatchObject({ step: 'authorized', user: { walletName: 'alice', isGuest: true } });
    expect(analytics.trackEvent).toHaveBeenCalledWith('app_opened', { is_first_open: false });
    expect(analytics.identifyAnalyticsUser).toHaveBeenCalledWith('alice', { method: 'restore' });
    expect(m.useBootStore.getState().booting).toBe(false);
  });

  it('restores an authorised wallet record', async () => {
    const m = await load();
    await m.idbService.saveWalletData(alice, streak);
    localStorage.setItem('appid_migrated', APP_ID);
    localStorage.setItem('lastWalletName', 'alice');
    await m.bootSession();
    expect(m.useAuthStore.getState()).toMatchObject({ step: 'authorized', user: alice, streak });
    expect(m.useBootStore.getState().booting).toBe(false);
  });

  it('ends booting on sign-in when the record cannot be read', async () => {
    const m = await load();
    localStorage.setItem('appid_migrated', APP_ID);
    localStorage.setItem('lastWalletName', 'alice');
    vi.spyOn(m.idbService, 'loadWalletData').mockRejectedValue(new Error('corrupt'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await m.bootSession();
    expect(error).toHaveBeenCalledWith('[restoreSession] Failed to load wallet data:', expect.any(Error));
    expect(m.useAuthStore.getState().step).toBe('idle');
    expect(m.useBootStore.getState().booting).toBe(false);
  });
});
