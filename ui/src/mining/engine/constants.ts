// Engine constants. The session length comes from the adapter, which defaults its own start to it.
export { MINING_SESSION_MS } from '../quill-engine';

export const SESSION_SECONDS = 15;
export const EPOCH_TAP_ALLOWANCE = 70;
export const MAX_MAKEUP_TAPS_PER_SESSION = 10;
export const EPOCH_RESET_COOLDOWN_MS = 10_000;
export const SESSION_RESTART_DELAY_MS = 18_000;
/** Retry delays after the 1st, 2nd, 3rd and 4th consecutive failed initialisation; then LONG. */
export const INIT_RETRY_DELAYS_MS = [18_000, 30_000, 60_000, 60_000] as const;
export const INIT_RETRY_LONG_MS = 120_000;
export const INIT_FAILURES_BEFORE_LONG = 5;
/** A network restore (online event or restore probe) brings the pending retry forward to this. */
export const NETWORK_RESTORED_RETRY_MS = 2000;
/** Spacing of the restore probe's reads while a retry waits out a network failure. */
export const RESTORE_PROBE_INTERVAL_MS = 5000;
export const READY_FALLBACK_MS = 3000;
export const TAP_JITTER_MAX_MS = 400;
export const CORRUPTED_RECOVERY_DELAY_MS = 15_000;
export const CORRUPTED_STOP_COUNT = 3;
export const MAX_EVENTS = 50;
export const COUNTDOWN_INTERVAL_MS = 1000;
export const CHAIN_POLL_INTERVAL_MS = 30_000;
export const DEFAULT_AUTO_TAP_INTERVAL_MS = 2000;

// Rewards and recovery
export const RATE_LIMIT_BACKOFF_MS = 120_000;
export const REWARD_ERRORS_FOR_RECOVERY = 3;
export const DISTINCT_EPOCHS_FOR_CLAIM = 3;
export const REWARD_POLL_INTERVAL_MS = 15_000;
export const FOREGROUND_CLAIM_THROTTLE_MS = 5000;
export const INIT_402_WARN_COUNT = 3;
export const MAX_REWARD_LOG = 100;
/** How long one on-demand miner initialisation may take before the caller hears "false". */
export const ENSURE_INIT_TIMEOUT_MS = 20_000;

// Pacing
export const SESSIONS_PER_EPOCH = 10;
export const EXTENDED_COOLDOWN_MS = 60_000;
export const EXPECTED_TAPS_PER_SESSION = 7;
export const DEFICIT_HIGH = 35;
export const NEXT_START_POLL_MS = 1000;
export const REJECTION_BACKOFF_BASE_MS = 5000;
export const REJECTION_BACKOFF_MAX_MS = 60_000;
export const EPOCH_RESET_CHECK_MS = 30_000;
export const EPOCH_RESET_WAIT_LIMIT_MS = 600_000;

export const TRAY_ACTIVE = '⛏ Mining: Active';
export const TRAY_IDLE = '⛏ Mining: Idle';
