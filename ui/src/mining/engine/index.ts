export type { MiningSession, MiningState, MiningStatus, RewardLogEntry, RewardTrigger } from './mining-store';
export { MINING_STATS_KEY, useMiningStore } from './mining-store';
export { getInRestartGap, getShouldAutoRestart } from './working-state';
export { ERROR_CONFLICT, ERROR_NO_HOURS, ERROR_SDK_STUCK, startMining, stopMining } from './session-engine';
export {
  _doRecovery,
  collectReward,
  ensureMinerInitialized,
  ensureRewardPollRunning,
  fetchChainData,
  scheduleMinerRetry,
} from './reward-recovery';
export { onSessionEnd, rejectionBackoffMs, tapAudit } from './pacing';
