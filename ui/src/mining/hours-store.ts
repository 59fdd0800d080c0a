import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions, trackEvent } from '../base';
import { apiService, type HoursBalance } from './api-service';

export const HOURS_STORE_KEY = 'mining-app-hours-v1';
export const HOURS_PER_GAME_MINUTE = 2;
export const HOURS_DEPLETED_EVENT = 'hours:depleted';
export const DAILY_EARN_CAP = 48;

const FRESH_MS = 5000;
const ATTEMPTS = 5;
const RETRY_WAITS_MS = [3000, 5000, 8000, 10000];
const BG_RETRY_MS = 30000;
const BG_RETRY_LIMIT = 10;
const TICK_MS = 60000;
const REPORT_EVERY_MINUTES = 5;
// Sixty subtractions of 1/60 leave float dust; below this the hours are spent.
const EMPTY_EPSILON = 1e-9;

export interface HoursDepletedDetail {
  wallet: string;
}

interface HoursFields extends HoursBalance {
  isMiningActive: boolean;
  lastSyncAt: number;
  isLoadingBalance: boolean;
}

export interface HoursState extends HoursFields {
  fetchBalance(wallet: string, minerAddress?: string): Promise<void>;
  earn(wallet: string, hours: number, source: string, minerAddress: string): Promise<number>;
  onMiningStart(wallet: string, minerAddress: string): Promise<boolean>;
  onMiningStop(wallet: string, minerAddress: string): Promise<void>;
  canMine(): boolean;
}

interface PersistedHours {
  balance: number;
  totalEarned: number;
  earnedToday: number;
  dailyRemaining: number;
  leaderboardPeriod: 'all';
}

const initialFields = (): HoursFields => ({
  balance: 0,
  totalEarned: 0,
  earnedToday: 0,
  dailyRemaining: DAILY_EARN_CAP,
  dailyCapResetAt: 0,
  isWhitelisted: false,
  isMiningActive: false,
  lastSyncAt: 0,
  isLoadingBalance: true,
});

// Working state beside the store, for the life of the page.
let inFlight: { key: string; promise: Promise<void> } | null = null;
let lastSuccess: { key: string; at: number } | null = null;
let bgRetryTimer: ReturnType<typeof setTimeout> | null = null;
let bgRetryCount = 0;
let countdown: { timer: ReturnType<typeof setInterval>; wallet: string; minerAddress: string; minutesToReport: number } | null = null;

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));
const isRateLimited = (message: string) => message.includes('429') || /too many requests/i.test(message);
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const round3 = (x: number) => Math.round(x * 1000) / 1000;
const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function dispatchDepleted(wallet: string): void {
  window.dispatchEvent(new CustomEvent<HoursDepletedDetail>(HOURS_DEPLETED_EVENT, { detail: { wallet } }));
}

function stopCountdown(): void {
  if (countdown) clearInterval(countdown.timer);
  countdown = null;
}

function cancelBgRetry(): void {
  if (bgRetryTimer !== null) clearTimeout(bgRetryTimer);
  bgRetryTimer = null;
}

export const useHoursStore = create<HoursState>()(
  persist(
    (set, get) => {
      function scheduleBgRetry(wallet: string, minerAddress?: string): void {
        if (bgRetryTimer !== null) return;
        if (bgRetryCount >= BG_RETRY_LIMIT) {
          console.warn('[useHoursStore] bg retry limit reached, giving up');
          return;
        }
        bgRetryTimer = setTimeout(() => {
          bgRetryTimer = null;
          bgRetryCount += 1;
          console.log(`[useHoursStore] bg retry ${bgRetryCount}/${BG_RETRY_LIMIT}`);
          get()
            .fetchBalance(wallet, minerAddress)
            .catch(() => {});
        }, BG_RETRY_MS);
      }

      async function fetchSeries(key: string, wallet: string, minerAddress?: string): Promise<void> {
        for (let attempt = 1; attempt <= ATTEMPTS; attempt += 1) {
          try {
            const r = await apiService.fetchHours(wallet, minerAddress);
            set({
              balance: r.balance,
              totalEarned: r.totalEarned,
              earnedToday: r.earnedToday,
              dailyRemaining: r.dailyRemaining,
              dailyCapResetAt: r.dailyCapResetAt,
              isWhitelisted: r.isWhitelisted,
              lastSyncAt: Date.now(),
              isLoadingBalance: false,
            });
            lastSuccess = { key, at: Date.now() };
            cancelBgRetry();
            return;
          } catch (err) {
            if (isRateLimited(errorText(err))) {
              console.warn('[useHoursStore] fetchBalance rate-limited (429), backing off — bg retry in 30s');
              set({ isLoadingBalance: false });
              scheduleBgRetry(wallet, minerAddress);
              return;
            }
            if (attempt < ATTEMPTS) {
              const wait = RETRY_WAITS_MS[attempt - 1];
              console.warn(`[useHoursStore] fetchBalance attempt ${attempt}/${ATTEMPTS} failed, retrying in ${wait / 1000}s`, err);
              await sleep(wait);
            } else {
              console.warn('[useHoursStore] fetchBalance all retries failed — keeping existing state:', err);
              set({ isLoadingBalance: false });
              scheduleBgRetry(wallet, minerAddress);
            }
          }
        }
      }

      function tick(): void {
        const run = countdown;
        if (!run) return;
        const s = get();
        if (!s.isMiningActive || s.isWhitelisted) {
          stopCountdown();
          return;
        }
        let balance = Math.max(0, s.balance - 1 / 60);
        if (balance < EMPTY_EPSILON) balance = 0;
        set({ balance });
        if (balance === 0) {
          stopCountdown();
          set({ isMiningActive: false });
          dispatchDepleted(run.wallet);
          return;
        }
        run.minutesToReport -= 1;
        if (run.minutesToReport > 0) return;
        run.minutesToReport = REPORT_EVERY_MINUTES;
        apiService
          .miningStop(run.wallet, run.minerAddress)
          .then((r) => {
            if (!(r.balance >= 0)) return;
            // A late report still carries the server's balance.
            set({ balance: r.balance });
            if (r.balance > 0) {
              // Only reopen the server's mining record while this countdown still runs.
              if (countdown === run) apiService.miningStart(run.wallet, run.minerAddress).catch(() => {});
            } else {
              set({ isMiningActive: false });
              if (countdown === run) stopCountdown();
              dispatchDepleted(run.wallet);
            }
          })
          .catch(() => {});
      }

      return {
        ...initialFields(),

        fetchBalance(wallet, minerAddress) {
          const key = `${wallet}\n${minerAddress ?? ''}`;
          if (inFlight) {
            if (inFlight.key === key) return inFlight.promise;
            // Another wallet's fetch is running: let it land first so this one has the last word.
            return inFlight.promise.then(() => get().fetchBalance(wallet, minerAddress));
          }
          if (lastSuccess && lastSuccess.key === key && Date.now() - lastSuccess.at < FRESH_MS) return Promise.resolve();
          const promise = fetchSeries(key, wallet, minerAddress).finally(() => {
            if (inFlight?.promise === promise) inFlight = null;
          });
          inFlight = { key, promise };
          return promise;
        },

        async earn(wallet, hours, source, minerAddress) {
          const r = await apiService.earnHours(wallet, hours, source, minerAddress);
          if (r.earned > 0) {
            set((s) => ({
              balance: s.balance + r.earned,
              totalEarned: s.totalEarned + r.earned,
              earnedToday: s.earnedToday + r.earned,
              dailyRemaining: r.dailyRemaining,
            }));
            trackEvent('hours_earned', {
              source,
              hours_requested: round3(hours),
              hours_earned: round3(r.earned),
              daily_remaining: r.dailyRemaining,
            });
          }
          return r.earned;
        },

        async onMiningStart(wallet, minerAddress) {
          if (get().isWhitelisted) {
            set({ isMiningActive: true });
            return true;
          }
          const r = await apiService.miningStart(wallet, minerAddress);
          if (!r.ok) return false;
          if (r.isWhitelisted) {
            set({ isWhitelisted: true, isMiningActive: true });
            return true;
          }
          if (r.balance >= 0) {
            if (r.balance === 0) return false;
            set({ isMiningActive: true, balance: r.balance });
          } else {
            set({ isMiningActive: true });
          }
          stopCountdown();
          countdown = { timer: setInterval(tick, TICK_MS), wallet, minerAddress, minutesToReport: REPORT_EVERY_MINUTES };
          return true;
        },

        async onMiningStop(wallet, minerAddress) {
          stopCountdown();
          set({ isMiningActive: false });
          if (get().isWhitelisted) return;
          try {
            const r = await apiService.miningStop(wallet, minerAddress);
            if (r.balance >= 0) set({ balance: r.balance, lastSyncAt: Date.now() });
          } catch {
            console.warn('[useHoursStore] onMiningStop failed — keeping local balance');
          }
        },

        canMine() {
          const s = get();
          if (s.isLoadingBalance) return true;
          return s.isWhitelisted || s.balance > 0;
        },
      };
    },
    {
      ...persistOptions<HoursState, PersistedHours>(HOURS_STORE_KEY, {
        partialize: (s) => ({
          balance: s.balance,
          totalEarned: s.totalEarned,
          earnedToday: s.earnedToday,
          dailyRemaining: s.dailyRemaining,
          leaderboardPeriod: 'all',
        }),
      }),
      // Only the persisted numbers come back, and only when they are numbers.
      merge: (persisted, current) => {
        const p = (persisted ?? {}) as Partial<PersistedHours>;
        return {
          ...current,
          ...(finite(p.balance) ? { balance: p.balance } : {}),
          ...(finite(p.totalEarned) ? { totalEarned: p.totalEarned } : {}),
          ...(finite(p.earnedToday) ? { earnedToday: p.earnedToday } : {}),
          ...(finite(p.dailyRemaining) ? { dailyRemaining: p.dailyRemaining } : {}),
        };
      },
    },
  ),
);

/** Test seam: forgets the page-life working state (fetches, retries, countdown) and resets the fields. */
export function resetHoursRuntime(): void {
  stopCountdown();
  cancelBgRetry();
  inFlight = null;
  lastSuccess = null;
  bgRetryCount = 0;
  useHoursStore.setState(initialFields());
}
