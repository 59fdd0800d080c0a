import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AuthDeps } from './auth-store';
import type { AuthUser, MiningKeys } from './types';

const analytics = vi.hoisted(() => ({
  trackEvent: vi.fn(),
  identifyAnalyticsUser: vi.fn(),
  resetAnalytics: vi.fn(),
  initAnalytics: vi.fn(async () => {}),
  setAnalyticsOptOut: vi.fn(),
  isAnalyticsOptedOut: vi.fn(() => false),
}));
vi.mock('../base/analytics', () => analytics);

const ADDR = `0:${'a'.repeat(64)}`;
const keys = (n = 1): MiningKeys => ({
  public: String(n).repeat(64).slice(0, 64),
  secret: 'c'.repeat(64),
  deep_link: `https://link.test/deeplinks/wallet/set-mining-keys?payload=k${n}`,
});
const NOW = Date.UTC(2026, 11, 15, 23, 59, 0);

/** Test doubles for everything sign-in reaches outside its folder. */
function doubles() {
  const never = new Promise<never>(() => {});
  const d = {
    generateMiningKeys: vi.fn(async () => keys()),
    getMinerAddress: vi.fn(async () => ADDR),
    init: vi.fn(async () => {}),
    loadMinerEngine: vi.fn(async () => ({ init: d.init })),
    ensureRewardPollRunning: vi.fn(),
    fetchBalance: vi.fn(async () => {}),
    disposeTorqReporter: vi.fn(),
    now: () => Date.now(),
    never,
  };
  return d;
}

let d: ReturnType<typeof doubles>;

async function load() {
  vi.resetModules();
  const m = await import('./auth-store');
  const { idbService } = await import('./idb-service');
  const deps: Partial<AuthDeps> = { ...d };
  m.setAuthDeps(deps);
  const auth = () => m.useAuthStore.getState();
  return { ...m, idbService, auth };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(NOW);
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
  vi.clearAllMocks();
  d = doubles();
  for (const level of ['log', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('initiateAuth', () => {
  it.each([
    ['a cached address skips the network', 'cached', 'awaiting_wallet_confirm', ADDR, 0],
    ['an address found within 5 s is used and cached', 'fast', 'awaiting_wallet_confirm', ADDR, 1],
    ['a lookup slower than 5 s leaves the address to the user and is not cached', 'slow', 'needs_miner_address', null, 1],
    ['a failed lookup leaves the address to the user', 'fails', 'needs_miner_address', null, 1],
    ['a wallet the network does not know leaves the address to the user', 'unknown', 'needs_miner_address', null, 1],
  ] as const)('%s', async (_name, lookup, step, cachedAfter, lookups) => {
    const m = await load();
    if (lookup === 'cached') localStorage.setItem('minerAddressCache', JSON.stringify({ demo: ADDR }));
    if (lookup === 'slow') d.getMinerAddress.mockImplementation(() => new Promise((r) => setTimeout(() => r(ADDR), 6000)));
    if (lookup === 'fails') d.getMinerAddress.mockRejectedValue(Object.assign(new Error('network error'), { network: true }));
    if (lookup === 'unknown') d.getMinerAddress.mockRejectedValue(Object.assign(new Error('wallet demo is not active'), { status: 200 }));
    const run = m.auth().initiateAuth('demo');
    expect(m.auth().step).toBe('generating_keys');
    await vi.advanceTimersByTimeAsync(5000);
    await expect(run).resolves.toEqual(keys());
    await vi.advanceTimersByTimeAsync(2000); // let a slow lookup answer late
    expect(m.auth()).toMatchObject({ step, loading: false, error: null });
    expect(m.auth().user).toMatchObject({ walletName: 'demo', minerAddress: step === 'needs_miner_address' ? '' : ADDR, isAuthorized: false, activatedAt: null });
    expect(d.getMinerAddress).toHaveBeenCalledTimes(lookups);
    expect(JSON.parse(localStorage.getItem('minerAddressCache') ?? '{}').demo ?? null).toBe(cachedAfter);
    expect(m.auth().walletNotFound).toBe(lookup === 'unknown');
  });

  it.each([
    [new Error('SDK integrity check failed for quill_sdk.js'), 'SDK integrity check failed for quill_sdk.js'],
    [new Error(''), 'Key generation failed'],
  ])('a key generation failure ends in the error step (%s)', async (failure, text) => {
    const m = await load();
    d.generateMiningKeys.mockRejectedValue(failure);
    await expect(m.auth().initiateAuth('demo')).rejects.toBe(failure);
    expect(m.auth()).toMatchObject({ step: 'error', error: text, loading: false });
    m.auth().clearError();
    expect(m.auth().step).toBe('idle');
  });

  it('a second sign-in after sign-out uses the cached address without a lookup', async () => {
    const m = await load();
    await m.auth().initiateAuth('demo');
    m.auth().logout();
    await m.auth().initiateAuth('demo');
    expect(d.getMinerAddress).toHaveBeenCalledTimes(1);
    expect(m.auth().step).toBe('awaiting_wallet_confirm');
  });

  it('setMinerAddress caches the entered address and moves on to confirmation', async () => {
    const m = await load();
    d.getMinerAddress.mockRejectedValue(new Error('nope'));
    await m.auth().initiateAuth('demo');
    m.auth().setMinerAddress(ADDR);
    expect(m.auth()).toMatchObject({ step: 'awaiting_wallet_confirm', user: { minerAddress: ADDR } });
    expect(JSON.parse(localStorage.getItem('minerAddressCache') ?? '{}')).toEqual({ demo: ADDR });
  });
});

describe('confirmFirstTap', () => {
  it.each([
    ['the miner starts', () => d.init.mockResolvedValue(undefined), 0, true, false],
    ['the miner fails to start', () => d.init.mockRejectedValue(new Error('network error')), 0, false, false],
    [
      'the network refuses the keys (402)',
      () => d.init.mockRejectedValue(Object.assign(new Error('not registered (exit_code: "402")'), { exit_code: 402 })),
      0,
      false,
      true,
    ],
    ['the miner takes longer than 12 s', () => d.init.mockReturnValue(d.never), 12000, false, false],
  ])('authorises whatever the outcome: %s', async (_name, arrange, wait, ok, keysNotRegistered) => {
    const m = await load();
    arrange();
    await m.auth().initiateAuth('demo');
    const run = m.auth().skipConfirmation();
    expect(m.auth().loading).toBe(true);
    await vi.advanceTimersByTimeAsync(wait);
    await run;
    expect(m.auth()).toMatchObject({ step: 'authorized', loading: false, user: { isAuthorized: true, activatedAt: NOW + wait } });
    expect(m.auth().streak).toEqual({ currentDays: 1, lastActiveDate: '2026-12-15', longestStreak: 1 });
    expect(d.init).toHaveBeenCalledWith(ADDR, keys().public, keys().secret);
    expect(d.ensureRewardPollRunning).toHaveBeenCalledTimes(ok ? 1 : 0);
    expect(m.auth().keysNotRegistered).toBe(keysNotRegistered);
    expect(analytics.trackEvent).toHaveBeenCalledWith('auth_completed', { method: 'onboarding', miner_init_ok: ok });
    expect(localStorage.getItem('lastWalletName')).toBe('demo');
    const record = await m.idbService.loadWalletData('demo');
    expect(record?.user).toMatchObject({ isAuthorized: true, miningKeys: keys() });
  });

  it('stores the secret protected, never in the clear', async () => {
    const m = await load();
    await m.auth().initiateAuth('demo');
    await m.auth().confirmFirstTap();
    const raw = await new Promise<unknown>((resolve) => {
      const open = indexedDB.open('MiningApp');
      open.onsuccess = () => {
        const get = open.result.transaction('wallet_data').objectStore('wallet_data').get('demo');
        get.onsuccess = () => resolve(get.result);
      };
    });
    expect(JSON.stringify(raw)).not.toContain(keys().secret);
  });

  it.each([
    ['loading the engine adapter fails', (_m: unknown) => d.loadMinerEngine.mockRejectedValue(new Error('chunk failed')), 'chunk failed'],
    ['saving the record fails', (m: Awaited<ReturnType<typeof load>>) => vi.spyOn(m.idbService, 'saveWalletData').mockRejectedValue(new Error('QuotaExceededError')), 'QuotaExceededError'],
  ])('ends in the error step when %s', async (_name, arrange, text) => {
    const m = await load();
    await m.auth().initiateAuth('demo');
    arrange(m);
    await m.auth().skipConfirmation();
    expect(m.auth()).toMatchObject({ step: 'error', loading: false });
    expect(m.auth().error).toContain(text);
    expect(console.error).toHaveBeenCalledWith('[skipConfirmation] confirmFirstTap failed:', expect.anything());
  });

  it('fails with "No user" without one', async () => {
    const m = await load();
    await expect(m.auth().confirmFirstTap()).rejects.toThrow('No user');
  });

  it('a sign-out while the miner starts stays a sign-out', async () => {
    const m = await load();
    d.init.mockReturnValue(d.never);
    await m.auth().initiateAuth('demo');
    const run = m.auth().confirmFirstTap();
    m.auth().logout();
    await vi.advanceTimersByTimeAsync(12000);
    await run;
    expect(m.auth()).toMatchObject({ step: 'idle', user: null });
    expect(await m.idbService.loadWalletData('demo')).toBeNull();
  });
});

describe('re-confirmation, import, play-only and sign-out', () => {
  async function authorised(m: Awaited<ReturnType<typeof load>>) {
    await m.auth().initiateAuth('demo');
    await m.auth().confirmFirstTap();
  }

  it('re-confirming then signing out resets the method to onboarding for the next sign-in', async () => {
    const m = await load();
    await authorised(m);
    const link = m.auth().user?.miningKeys?.deep_link;
    m.auth().reconfirmKeys();
    expect(m.auth()).toMatchObject({ step: 'awaiting_wallet_confirm', isReconfirm: true });
    expect(m.auth().user?.miningKeys?.deep_link).toBe(link);
    await m.auth().confirmFirstTap();
    expect(analytics.trackEvent).toHaveBeenLastCalledWith('auth_completed', { method: 'reconfirm', miner_init_ok: true });
    expect(m.auth().isReconfirm).toBe(true);
    m.auth().logout();
    expect(m.auth().isReconfirm).toBe(false);
    await authorised(m);
    expect(analytics.trackEvent).toHaveBeenLastCalledWith('auth_completed', { method: 'onboarding', miner_init_ok: true });
  });

  it('cancelReconfirm returns to the main application; clearError after a failed re-confirmation too', async () => {
    const m = await load();
    await authorised(m);
    m.auth().reconfirmKeys();
    m.auth().cancelReconfirm();
    expect(m.auth()).toMatchObject({ step: 'authorized', isReconfirm: false });
    m.auth().reconfirmKeys();
    d.loadMinerEngine.mockRejectedValue(new Error('offline'));
    await m.auth().skipConfirmation();
    expect(m.auth().step).toBe('error');
    m.auth().clearError();
    expect(m.auth()).toMatchObject({ step: 'authorized', error: null });
  });

  it('reconfirmKeys with imported keys (no deep link) only logs', async () => {
    const m = await load();
    const user: AuthUser = { walletName: 'demo', minerAddress: ADDR, miningKeys: { ...keys(), deep_link: '' }, isAuthorized: true, activatedAt: 1 };
    m.useAuthStore.setState({ user, step: 'authorized' });
    m.auth().reconfirmKeys();
    expect(m.auth()).toMatchObject({ step: 'authorized', isReconfirm: false });
    expect(console.log).toHaveBeenCalledWith('[auth] reconfirmKeys: no user or no deep_link, cannot reconfirm');
  });

  it.each([
    ['not JSON', '{oops', /^Key import failed: /],
    ['no public key', JSON.stringify({ keys: { secret: 's' }, miner_address: ADDR }), 'Key import failed: keys.public missing'],
    ['no secret key', JSON.stringify({ keys: { public: 'p' }, miner_address: ADDR }), 'Key import failed: keys.secret missing'],
    ['no address', JSON.stringify({ keys: { public: 'p', secret: 's' } }), 'Key import failed: miner_address missing'],
    ['a public key that is not text', JSON.stringify({ keys: { public: 5, secret: 's' }, miner_address: ADDR }), 'Key import failed: keys.public missing'],
  ])('a key import with %s sets the error and changes nothing else', async (_name, text, error) => {
    const m = await load();
    await authorised(m);
    const before = m.auth().user;
    await expect(m.auth().setManualKeys(text)).resolves.toBe(false);
    expect(m.auth().error).toMatch(error);
    expect(m.auth().user).toBe(before);
    expect(m.auth().step).toBe('authorized');
  });

  it('keys of another wallet sign that wallet in: never its keys under the current name', async () => {
    const m = await load();
    await authorised(m);
    const imported = await m.auth().setManualKeys(
      JSON.stringify({ keys: { public: 'e'.repeat(64), secret: 'f'.repeat(64) }, miner_address: ADDR, wallet_address: 'Other' }),
    );
    expect(imported).toBe(true);
    expect(m.auth().user).toMatchObject({ walletName: 'other', isAuthorized: true, miningKeys: { public: 'e'.repeat(64), deep_link: '' } });
    expect((await m.idbService.loadWalletData('other'))?.user.miningKeys?.public).toBe('e'.repeat(64));
    expect(await m.idbService.loadWalletData('demo')).toBeNull(); // the switch signed demo out
  });

  it('a guest who imports keys is a wallet user from then on, also at the next start', async () => {
    const m = await load();
    m.auth().startPlayOnlySession('demo');
    const imported = await m.auth().setManualKeys(JSON.stringify({ keys: { public: 'e'.repeat(64), secret: 'f'.repeat(64) }, miner_address: ADDR, wallet_address: 'demo' }));
    expect(imported).toBe(true);
    expect(localStorage.getItem('playOnlyMode')).toBeNull();
    expect(m.auth().user?.isGuest).toBeUndefined();
  });

  it('an import whose confirmation fails resolves false', async () => {
    const m = await load();
    d.loadMinerEngine.mockRejectedValue(new Error('chunk failed'));
    const imported = await m.auth().setManualKeys(JSON.stringify({ keys: { public: 'e'.repeat(64), secret: 'f'.repeat(64) }, miner_address: ADDR, wallet_address: 'demo' }));
    expect(imported).toBe(false);
    expect(m.auth().step).toBe('error');
  });

  it('play-only: no database, restored from the flag; sign-out removes the flag, keeps the name', async () => {
    const m = await load();
    m.auth().startPlayOnlySession('  Guest ');
    expect(m.auth()).toMatchObject({ step: 'authorized', user: { walletName: 'guest', isGuest: true, isAuthorized: true } });
    expect(localStorage.getItem('playOnlyMode')).toBe('1');
    expect(localStorage.getItem('lastWalletName')).toBe('guest');
    expect(await m.idbService.loadWalletData('guest')).toBeNull();
    m.auth().logout();
    expect(localStorage.getItem('playOnlyMode')).toBeNull();
    expect(localStorage.getItem('lastWalletName')).toBe('guest');
    expect(d.disposeTorqReporter).toHaveBeenCalledTimes(1);
    expect(analytics.resetAnalytics).toHaveBeenCalled();
    m.auth().startPlayOnlySession('   ');
    expect(m.auth().step).toBe('idle');
  });
});

describe('restoreSession', () => {
  it.each([
    ['an authorised record', true, true],
    ['a record not yet authorised', false, false],
  ])('%s', async (_name, isAuthorized, restored) => {
    const m = await load();
    const user: AuthUser = { walletName: 'demo', minerAddress: ADDR, miningKeys: keys(), isAuthorized, activatedAt: 1 };
    await m.idbService.saveWalletData(user, { currentDays: 3, lastActiveDate: '2026-12-14', longestStreak: 4 });
    expect(await m.auth().restoreSession('demo')).toBe(restored);
    expect(m.auth().step).toBe(restored ? 'authorized' : 'idle');
    if (restored) {
      expect(m.auth().user).toEqual(user);
      expect(m.auth().streak.longestStreak).toBe(4);
      await vi.waitFor(() => expect(d.fetchBalance).toHaveBeenCalledWith('demo', ADDR));
    }
  });

  it('reports false when the database cannot be read', async () => {
    const m = await load();
    globalThis.indexedDB = undefined as unknown as IDBFactory;
    expect(await m.auth().restoreSession('demo')).toBe(false);
    expect(console.error).toHaveBeenCalledWith('[restoreSession] Failed to load wallet data:', expect.anything());
  });

  it('keeps the longest streak when a wallet is authorised again', async () => {
    const m = await load();
    m.useAuthStore.setState({ streak: { currentDays: 9, lastActiveDate: '2026-12-01', longestStreak: 9 } });
    await m.auth().initiateAuth('demo');
    await m.auth().confirmFirstTap();
    expect(m.auth().streak).toEqual({ currentDays: 1, lastActiveDate: '2026-12-15', longestStreak: 9 });
  });
});
