import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '../../base';
import type { ChainData } from '../quill-engine';

export type MiningStatus = 'idle' | 'starting' | 'mining' | 'stopping' | 'stopped' | 'error';

export interface MiningSession {
  /** Base-36 time, a hyphen, six random base-36 characters. */
  id: string;
  startedAt: number;
  durationMs: number;
  taps: number;
  status: 'mining' | 'stopped';
}

export type RewardTrigger = 'auto' | 'session_end' | 'epoch_boundary';

export interface RewardLogEntry {
  id: string;
  at: number;
  trigger: RewardTrigger;
  status: 'success' | 'error';
  error?: string;
  /** Set from the chain read that follows a successful claim; absent while it is pending or failed. */
  tapSum5m?: bigint;
}

export interface MiningState {
  status: MiningStatus;
  session: MiningSession | null;
  tapCount: number;
  totalTaps: number;
  totalSessions: number;
  /** The last SDK events as received (JSON text or object), oldest first. */
  events: unknown[];
  error: string | null;
  secondsLeft: number;
  chainData: ChainData | null;
  /** Newest first. */
  rewardLog: RewardLogEntry[];
  startMining(walletName: string): void;
  stopMining(): Promise<void>;
  collectReward(trigger: RewardTrigger): Promise<void>;
  fetchChainData(): Promise<void>;
  clearRewardLog(): void;
  ensureRewardPollRunning(): void;
}

export const MINING_STATS_KEY = 'mining-app-mining-stats';

type PersistedStats = Pick<MiningState, 'totalTaps' | 'totalSessions'>;

export type MiningOperations = Pick<
  MiningState,
  'startMining' | 'stopMining' | 'collectReward' | 'fetchChainData' | 'clearRewardLog' | 'ensureRewardPollRunning'
>;

// The operations live in the engine modules, which all read and patch this state; ./mining-store
// installs them when the engine loads, so the state imports none of them.
const notLoaded = (): never => {
  throw new Error('mining engine not loaded');
};

export const useMiningStore = create<MiningState>()(
  persist(
    () => ({
      status: 'idle' as MiningStatus,
      session: null,
      tapCount: 0,
      totalTaps: 0,
      totalSessions: 0,
      events: [],
      error: null,
      secondsLeft: 0,
      chainData: null,
      rewardLog: [],
      startMining: notLoaded,
      stopMining: notLoaded,
      collectReward: notLoaded,
      fetchChainData: notLoaded,
      clearRewardLog: notLoaded,
      ensureRewardPollRunning: notLoaded,
    }),
    persistOptions<MiningState, PersistedStats>(MINING_STATS_KEY, {
      partialize: (s) => ({ totalTaps: s.totalTaps, totalSessions: s.totalSessions }),
    }),
  ),
);

export type MiningStatePatch = Partial<Omit<MiningState, keyof MiningOperations>>;

export const miningState = (): MiningState => useMiningStore.getState();
export function patchMining(patch: MiningStatePatch | ((s: MiningState) => MiningStatePatch)): void {
  useMiningStore.setState(patch);
}
