// The miner adapter (./quill-engine) loads with the engine or at sign-in, never with the first screen.
export type { ChainData, MinerEventHandler, QuillEngineStatus } from './quill-engine';
export { MINING_SESSION_MS } from './session-length';
export type {
  ApiService,
  DailyLoginResult,
  EarnResult,
  GameChampions,
  GameChampionsResult,
  HoursBalance,
  LeaderEntry,
  LeadersOptions,
  LeadersResult,
  MiningStartResult,
  Payout,
  ScoreEntry,
  ScoreResult,
} from './api-service';
export { apiService } from './api-service';
export type { HoursDepletedDetail, HoursState } from './hours-store';
export { HOURS_DEPLETED_EVENT, HOURS_PER_GAME_MINUTE, useHoursStore } from './hours-store';
export { formatHoursLong, formatHoursShort } from './hours-format';
export type { MiningSession, MiningState, MiningStatus, RewardLogEntry, RewardTrigger } from './engine';
export { getInRestartGap, getShouldAutoRestart, useMiningStore } from './engine';
export { MiningPanel, TransactionsList, getAutoTapIntervalMs, useTapSettingsStore } from './panel';
