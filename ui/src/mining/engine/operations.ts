import { type MiningOperations, useMiningStore } from './mining-state';
import { clearRewardLog, collectReward, ensureRewardPollRunning, fetchChainData } from './reward-recovery';
import { startMining, stopMining } from './session-engine';

export const engineOperations: MiningOperations = {
  startMining,
  stopMining,
  collectReward,
  fetchChainData,
  clearRewardLog,
  ensureRewardPollRunning,
};

// From now on the store calls the engine directly.
useMiningStore.setState(engineOperations);
