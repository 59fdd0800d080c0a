// Working state of the mining engine, shared by the session engine, reward collection and pacing.
// Module level and never persisted: only a page load resets it.

export interface Tap {
  x: number;
  y: number;
}

/** What a fresh start remembers for "mining_stopped". */
export interface FreshStart {
  at: number;
  totalSessions: number;
  totalTaps: number;
}

export const ws = {
  // session engine
  shouldAutoRestart: false,
  miningWallet: null as string | null,
  startInProgress: false,
  initFailures: 0,
  cancelRetry: null as (() => void) | null,
  onlineListener: null as (() => void) | null,
  /** Stops the running restore probe; null while none runs. */
  cancelProbe: null as (() => void) | null,
  inRestartGap: false,
  epochSessionCount: 0,
  epochFull: false,
  prevTapSum5m: 0n,
  auditBaseline: null as bigint | null,
  tapDeficit: 0,
  tapSumBefore: 0n,
  tapSum5mBefore: 0n,
  submitFailed: false,
  sessionRejected: false,
  consecutiveRejections: 0,
  consecutiveCorrupted: 0,
  epochResetCooldownUntil: 0,
  tapQueue: [] as Tap[],
  workerReady: false,
  wakeLock: null as WakeLockSentinel | null,
  freshStart: null as FreshStart | null,
  /** Wall time the running session began its countdown; for the logs. */
  sessionStartedAt: 0,
  tapCentre: { cx: 150, cy: 160 },
  unloadHandlerInstalled: false,
  hoursDepletedHandling: false,

  // reward collection and recovery
  graphqlBackoffUntil: 0,
  consecutiveRewardErrors: 0,
  positiveTapsSeen: false,
  distinctEpochs: new Set<bigint>(),
  recoveryInProgress: false,
  lastPollAt: 0,
  init402Failures: 0,
  /** Text of the last failed miner initialisation; null after a success. */
  initError: null as string | null,
  rewardPollRunning: false,
};

export function getShouldAutoRestart(): boolean {
  return ws.shouldAutoRestart;
}

export function getInRestartGap(): boolean {
  return ws.inRestartGap;
}
