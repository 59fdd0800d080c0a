// The session engine itself (./session-engine, ./reward-recovery, ./pacing) is reached through the
// store's operations, which load it on first use.
export type { MiningSession, MiningState, MiningStatus, RewardLogEntry, RewardTrigger } from './mining-store';
export { MINING_STATS_KEY, useMiningStore } from './mining-store';
export { getInRestartGap, getShouldAutoRestart } from './working-state';
