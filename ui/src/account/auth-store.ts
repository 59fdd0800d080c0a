import { create } from 'zustand';
import { identifyAnalyticsUser, resetAnalytics, trackEvent } from '../base/analytics';
import { idbService } from './idb-service';
import {
  LS_PLAY_ONLY_MODE,
  cacheMinerAddress,
  getCachedMinerAddress,
  setLastWalletName,
  setLastWalletNameGuarded,
} from './local-keys';
import { safeRemoveItem, safeSetItem } from '../base/safe-storage';
import type { AuthUser, MiningKeys, StreakInfo } from './types';
import { SECURE_CONNECTION_NEEDED, canProtectSecrets } from './secure-context';
import { isWalletNotFound, walletService } from './wallet-service';

export type AuthStep =
  | 'idle'
  | 'generating_keys'
  | 'needs_miner_address'
  | 'awaiting_wallet_confirm'
  | 'authorized'
  | 'error';

export const INITIAL_STREAK: StreakInfo = { currentDays: 0, lastActiveDate: '', longestStreak: 0 };

export const ADDRESS_LOOKUP_LIMIT_MS = 5000;
export const MINER_INIT_LIMIT_MS = 12000;

type MinerInitOutcome = 'ok' | 'net_error' | 'timeout';

interface MinerEngine {
  init(address: string, publicKey: string, secretKey: string): Promise<void>;
}

/**
 * What sign-in drives in the mining room, which sits above this one and so cannot be imported from
 * here: the shell provides it at start-up.
 */
export interface MiningLink {
  loadMinerEngine(): Promise<MinerEngine>;
  ensureRewardPollRunning(): Promise<void> | void;
  fetchBalance(walletName: string, minerAddress: string): Promise<void>;
}

let miningLink: MiningLink | null = null;

export function provideMiningLink(link: MiningLink | null): void {
  miningLink = link;
}

function mining(): MiningLink {
  if (!miningLink) throw new Error('sign-in is not linked to mining');
  return miningLink;
}

/** What sign-in reaches outside its own folder. */
export interface AuthDeps extends MiningLink {
  generateMiningKeys(walletName: string): Promise<MiningKeys>;
  getMinerAddress(walletName: string): Promise<string>;
  disposeTorqReporter(): Promise<void> | void;
  now(): number;
}

const defaultDeps: AuthDeps = {
  generateMiningKeys: (name) => walletService.generateMiningKeys(name),
  getMinerAddress: (name) => walletService.getMinerAddress(name),
  loadMinerEngine: async () => mining().loadMinerEngine(),
  ensureRewardPollRunning: async () => mining().ensureRewardPollRunning(),
  fetchBalance: async (walletName, minerAddress) => mining().fetchBalance(walletName, minerAddress),
  async disposeTorqReporter() {
    (await import('./token-reporter')).disposeTorqReporter();
  },
  now: () => Date.now(),
};

let deps: AuthDeps = defaultDeps;

/** Replaces some of the store's outside calls (tests, or a build that wires them differently); null restores them. */
export function setAuthDeps(overrides: Partial<AuthDeps> | null): void {
  deps = overrides ? { ...defaultDeps, ...overrides } : defaultDeps;
}

export interface AuthState {
  step: AuthStep;
  user: AuthUser | null;
  streak: StreakInfo;
  error: string | null;
  isReconfirm: boolean;
  loading: boolean;
  /** The last address lookup was answered "no such wallet" (rather than not answered at all). */
  walletNotFound: boolean;
  /** The network refused the miner for these keys (exit code 402): the wallet has not registered them. */
  keysNotRegistered: boolean;
  setKeysNotRegistered(notRegistered: boolean): void;
  restoreSession(walletName: string): Promise<boolean>;
  initiateAuth(walletName: string): Promise<MiningKeys>;
  setMinerAddress(address: string): void;
  confirmFirstTap(): Promise<void>;
  skipConfirmation(): Promise<void>;
  reconfirmKeys(): void;
  cancelReconfirm(): void;
  /**
   * Imports mining keys (a key-transfer code's JSON). The keys belong to the code's wallet: signed in
   * as another wallet, that session ends first (the caller asks the user before). Resolves true once
   * the keys are confirmed and the wallet is signed in, false when the import failed (`error` says why).
   */
  setManualKeys(jsonText: string): Promise<boolean>;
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
  walletNotFound: false,
  keysNotRegistered: false,
});

const isKeyRefusal = (err: unknown): boolean =>
  !!err && typeof err === 'object' && Number((err as { exit_code?: unknown }).exit_code) === 402;

const messageOf = (err: unknown): string => (err instanceof Error ? err.message : typeof err === 'string' ? err : '');

const utcDate = (ms: number) => new Date(ms).toISOString().slice(0, 10);

/** Resolves with `fallback` after `ms`; the timer is dropped as soon as `task` settles first. */
function raceTimer<T, F>(task: Promise<T>, ms: number, fallback: F): Promise<T | F> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<F>((resolve) => {
    timer = setTimeout(() => resolve(fallback), ms);
  });
  return Promise.race([task, limit]).finally(() => clearTimeout(timer));
}

interface AddressLookup {
  address: string | null;
  walletNotFound: boolean;
}

function lookupMinerAddress(walletName: string): Promise<AddressLookup> {
  const cached = getCachedMinerAddress(walletName);
  if (cached) return Promise.resolve({ address: cached, walletNotFound: false });
  // A lookup that loses the race keeps running; its answer is dropped.
  const lookup = deps.getMinerAddress(walletName).then(
    (address): AddressLookup => ({ address: address || null, walletNotFound: false }),
    (err: unknown): AddressLookup => ({ address: null, walletNotFound: isWalletNotFound(err) }),
  );
  return raceTimer(lookup, ADDRESS_LOOKUP_LIMIT_MS, { address: null, walletNotFound: false });
}

interface MinerInit {
  outcome: MinerInitOutcome;
  keysNotRegistered: boolean;
}

async function initMiner(user: AuthUser): Promise<MinerInit> {
  // Loading the adapter is not the miner's initialisation: its failure ends the sign-in.
  const engine = await deps.loadMinerEngine();
  const keys = user.miningKeys;
  const init = engine.init(user.minerAddress, keys?.public ?? '', keys?.secret ?? '').then(
    (): MinerInit => ({ outcome: 'ok', keysNotRegistered: false }),
    (err: unknown): MinerInit => {
      console.warn('[confirmFirstTap] Miner init error (non-fatal, will retry on mining):', err);
      return { outcome: 'net_error', keysNotRegistered: isKeyRefusal(err) };
    },
  );
  return raceTimer(init, MINER_INIT_LIMIT_MS, { outcome: 'timeout', keysNotRegistered: false });
}

export const useAuthStore = create<AuthState>()((set, get) => ({
  ...initialFields(),

  async restoreSession(walletName) {
    try {
      const record = await idbService.loadWalletData(walletName);
      if (!record || !record.user?.isAuthorized) return false;
      const { user } = record;
      console.log('[restoreSession] walletName:', user.walletName);
      console.log('[restoreSession] minerAddress:', user.minerAddress);
      set({ user, streak: record.streak ?? { ...INITIAL_STREAK }, step: 'authorized' });
      Promise.resolve()
        .then(() => deps.fetchBalance(user.walletName, user.minerAddress))
        .catch(() => {});
      return true;
    } catch (err) {
      console.error('[restoreSession] Failed to load wallet data:', err);
      return false;
    }
  },

  async initiateAuth(walletName) {
    if (!canProtectSecrets()) {
      // Keys made here could never be stored: stop before the wallet is asked to register them.
      set({ error: SECURE_CONNECTION_NEEDED, loading: false });
      throw new Error(SECURE_CONNECTION_NEEDED);
    }
    set({ loading: true, error: null, step: 'generating_keys', walletNotFound: false });
    try {
      const [keys, { address, walletNotFound }] = await Promise.all([
        deps.generateMiningKeys(walletName),
        lookupMinerAddress(walletName),
      ]);
      if (address) cacheMinerAddress(walletName, address);
      const user: AuthUser = {
        walletName,
        minerAddress: address ?? '',
        miningKeys: keys,
        isAuthorized: false,
        activatedAt: null,
      };
      set({ user, step: address ? 'awaiting_wallet_confirm' : 'needs_miner_address', loading: false, walletNotFound });
      return keys;
    } catch (err) {
      set({ error: messageOf(err) || 'Key generation failed', step: 'error', loading: false });
      throw err;
    }
  },

  setMinerAddress(address) {
    const user = get().user;
    if (!user) return;
    cacheMinerAddress(user.walletName, address);
    set({ user: { ...user, minerAddress: address }, step: 'awaiting_wallet_confirm' });
  },

  async confirmFirstTap() {
    const user = get().user;
    if (!user) throw new Error('No user');
    set({ loading: true, error: null });
    try {
      const { outcome, keysNotRegistered } = await initMiner(user);
      if (outcome !== 'ok') {
        console.warn('[confirmFirstTap] Miner init did not complete:', outcome, '— proceeding anyway');
      } else {
        Promise.resolve()
          .then(() => deps.ensureRewardPollRunning())
          .catch(() => {});
      }
      const current = get().user;
      // Signed out (or another wallet signed in) while the miner started: nothing left to authorise.
      if (!current || current.walletName !== user.walletName) return;
      const authorised: AuthUser = { ...current, isAuthorized: true, activatedAt: deps.now() };
      const streak: StreakInfo = {
        currentDays: 1,
        lastActiveDate: utcDate(deps.now()),
        longestStreak: Math.max(get().streak.longestStreak, 1),
      };
      await idbService.saveWalletData(authorised, streak);
      setLastWalletName(authorised.walletName);
      // Without registered keys nothing can mine: the mining screen says so and offers to re-confirm.
      set({ user: authorised, streak, step: 'authorized', loading: false, keysNotRegistered });
      const method = get().isReconfirm ? 'reconfirm' : 'onboarding';
      identifyAnalyticsUser(authorised.walletName, { method });
      trackEvent('auth_completed', { method, miner_init_ok: outcome === 'ok' });
    } catch (err) {
      set({ error: messageOf(err) || 'First tap failed', step: 'error', loading: false });
      throw err;
    }
  },

  async skipConfirmation() {
    if (!get().user) return;
    try {
      await get().confirmFirstTap();
    } catch (err) {
      console.error('[skipConfirmation] confirmFirstTap failed:', err);
    }
  },

  reconfirmKeys() {
    const user = get().user;
    if (!user || !user.miningKeys?.deep_link) {
      console.log('[auth] reconfirmKeys: no user or no deep_link, cannot reconfirm');
      return;
    }
    console.log('[auth] reconfirmKeys: returning to awaiting_wallet_confirm with existing keys');
    set({ step: 'awaiting_wallet_confirm', error: null, loading: false, isReconfirm: true });
  },

  cancelReconfirm() {
    console.log('[auth] cancelReconfirm: returning to authorized');
    set({ step: 'authorized', error: null, loading: false, isReconfirm: false });
  },

  async setManualKeys(jsonText) {
    let user: AuthUser;
    try {
      const parsed: unknown = JSON.parse(jsonText);
      const root = parsed && typeof parsed === 'object' ? (parsed as Record<string, unknown>) : {};
      const keys = root.keys && typeof root.keys === 'object' ? (root.keys as Record<string, unknown>) : {};
      const text = (v: unknown) => (typeof v === 'string' ? v.trim() : '');
      const publicKey = text(keys.public);
      if (!publicKey) throw new Error('keys.public missing');
      const secretKey = text(keys.secret);
      if (!secretKey) throw new Error('keys.secret missing');
      const minerAddress = text(root.miner_address);
      if (!minerAddress) throw new Error('miner_address missing');
      user = {
        // The keys' own wallet: another wallet's name with these keys would mix two accounts.
        walletName: text(root.wallet_address).toLowerCase() || get().user?.walletName || 'imported',
        minerAddress,
        miningKeys: { public: publicKey, secret: secretKey, deep_link: '' },
        isAuthorized: false,
        activatedAt: null,
      };
    } catch (err) {
      set({ error: `Key import failed: ${messageOf(err)}` });
      return false;
    }
    const current = get().user;
    if (current && current.walletName !== user.walletName) get().logout();
    // A guest who imports keys mines from now on, also after the next start.
    safeRemoveItem(LS_PLAY_ONLY_MODE);
    set({ user, error: null });
    try {
      await get().confirmFirstTap();
    } catch {
      return false; // the error step says why
    }
    const now = get();
    return now.step === 'authorized' && now.user?.walletName === user.walletName;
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
      activatedAt: deps.now(),
      isGuest: true,
    };
    identifyAnalyticsUser(walletName, { mode: 'play_only' });
    set({ user, step: 'authorized', error: null, loading: false, isReconfirm: false });
  },

  logout() {
    try {
      Promise.resolve(deps.disposeTorqReporter()).catch(() => {});
    } catch {
      // the reporter's failure must not keep the user signed in
    }
    const user = get().user;
    if (user) {
      idbService.deleteWalletData(user.walletName).catch((err: unknown) => console.error('[auth] logout: delete failed:', err));
    }
    safeRemoveItem(LS_PLAY_ONLY_MODE);
    resetAnalytics();
    set(initialFields());
  },

  setKeysNotRegistered(notRegistered) {
    set({ keysNotRegistered: notRegistered });
  },

  clearError() {
    set((s) => ({ error: null, step: s.user?.isAuthorized ? 'authorized' : 'idle' }));
  },
}));
