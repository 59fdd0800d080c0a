import { useMiningStore } from './mining-state';
import { clearRewardLog, collectReward, ensureRewardPollRunning, fetchChainData } from './reward-recovery';
import { startMining, stopMining } from './session-engine';

useMiningStore.setState({
  startMining,
  stopMining,
  collectReward,
  fetchChainData,
  clearRewardLog,
  ensureRewardPollRunning,
});

export { MINING_STATS_KEY, useMiningStore } from './mining-state';
export type { MiningSession, MiningState, MiningStatus, RewardLogEntry, RewardTrigger } from './mining-state';
