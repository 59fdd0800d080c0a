import { isDesktopHost, listenRewardTick, startNativeRewardPoll } from '../../desktop';
import { toast } from '../../base/toasts';
import { quillEngineService } from '../quill-engine';
import { startWorkerTimer } from '../../base/timers/worker-timer';
import {
  DISTINCT_EPOCHS_FOR_CLAIM,
  ENSURE_INIT_TIMEOUT_MS,
  EPOCH_RESET_COOLDOWN_MS,
  FOREGROUND_CLAIM_THROTTLE_MS,
  INIT_402_WARN_COUNT,
  MAX_REWARD_LOG,
  NETWORK_RESTORED_RETRY_MS,
  RATE_LIMIT_BACKOFF_MS,
  RESTORE_PROBE_INTERVAL_MS,
  REWARD_ERRORS_FOR_RECOVERY,
  REWARD_POLL_INTERVAL_MS,
  SESSIONS_PER_EPOCH,
} from './constants';
import { isContractRefusal, isKeyNotRegistered, isNetworkFailure, isRateLimit } from './error-kinds';
import { type RewardLogEntry, type RewardTrigger, miningState, patchMining } from './mining-state';
import { startNextSession } from './next-start';
import { after, now } from './timing';
import { type MinerCredentials, credentials, errorText, reportKeysRegistered, reportMiningStop } from './user-context';
import { acquireWakeLock } from './wake-lock';
import { ws } from './working-state';

export const TIMER_REWARD = 'reward';

const secondsLeft = (until: number): number => Math.ceil((until - now()) / 1000);

function isRunning(): boolean {
  const status = miningState().status;
  return status === 'mining' || status === 'starting';
}

function entryId(at: number): string {
  let suffix = '';
  for (let i = 0; i < 5; i += 1) suffix += Math.floor(Math.random() * 36).toString(36);
  return `${at}-${suffix}`;
}

function addEntry(entry: RewardLogEntry): void {
  patchMining((s) => ({ rewardLog: [entry, ...s.rewardLog].slice(0, MAX_REWARD_LOG) }));
}

export function clearRewardLog(): void {
  patchMining({ rewardLog: [] });
}

// ---- claims -----------------------------------------------------------------------------------

/** Claims the reward once. Never throws. */
export async function collectReward(trigger: RewardTrigger): Promise<void> {
  try {
    await claim(trigger);
  } catch (err) {
    console.error('[Mining] collectReward failed:', err);
  }
}

async function claim(trigger: RewardTrigger): Promise<void> {
  if (now() < ws.graphqlBackoffUntil) {
    console.log(`[Mining] ⏸ collectReward(${trigger}): GraphQL backoff active, ${secondsLeft(ws.graphqlBackoffUntil)}s remaining`);
    return;
  }
  const at = now();
  const entry: RewardLogEntry = { id: entryId(at), at, trigger, status: 'success' };

  if (!quillEngineService.isInitialized && !(await ensureMinerInitialized())) {
    console.warn('[Mining] collectReward: Miner not available, skipping');
    addEntry({ ...entry, status: 'error', error: 'Miner not initialized' });
    return;
  }

  const s = miningState();
  console.log(
    `[Mining] 💰 get_reward() → calling... trigger=${trigger} status=${s.status}` +
      ` tapSum=${s.chainData?.tapSum ?? '—'} tapSum5m=${s.chainData?.tapSum5m ?? '—'}` +
      ` epochFull=${ws.epochFull} epochSession=${ws.epochSessionCount}/${SESSIONS_PER_EPOCH}`,
  );
  const started = now();
  try {
    await quillEngineService.getReward();
  } catch (err) {
    onClaimFailed(entry, err);
    return;
  }
  console.log(`[Mining] 💰 get_reward() → SUCCESS ✓ (${now() - started}ms)`);
  ws.consecutiveRewardErrors = 0;
  addEntry(entry);
  void readAfterClaim(entry.id);
}

async function readAfterClaim(id: string): Promise<void> {
  let tapSum5m: bigint;
  try {
    const data = await quillEngineService.getMinerData();
    console.log('[Mining] 📊 post-reward chain data:', {
      tapSum: String(data.tapSum),
      tapSum5m: String(data.tapSum5m),
      epochStart: String(data.epochStart),
      epoch5mStart: String(data.epoch5mStart),
    });
    tapSum5m = data.tapSum5m ?? 0n;
  } catch {
    return; // the entry stays pending
  }
  patchMining((s) => ({ rewardLog: s.rewardLog.map((e) => (e.id === id ? { ...e, tapSum5m } : e)) }));
  if (tapSum5m > 0n) ws.positiveTapsSeen = true;
  if (tapSum5m !== 0n || !ws.shouldAutoRestart) return;

  // Drought: the chain shows no credited taps although mining runs and taps were credited earlier
  // in this epoch. Hold the next start briefly instead of feeding taps into the void.
  if (!ws.positiveTapsSeen) {
    console.log('[Mining] tapSum5m=0 but no positive taps seen yet — normal epoch start, skipping DROUGHT DETECTOR');
    return;
  }
  if (ws.epochResetCooldownUntil <= now()) {
    ws.epochResetCooldownUntil = now() + EPOCH_RESET_COOLDOWN_MS;
    console.warn(
      '[Mining] 🚨 DROUGHT DETECTOR: tapSum5m=0 after get_reward() while mining is active! Setting epoch reset cooldown',
      `${EPOCH_RESET_COOLDOWN_MS / 1000}s.`,
      'Taps may not be reaching the chain.',
    );
  } else {
    console.warn(
      '[Mining] 🚨 DROUGHT DETECTOR: tapSum5m=0, cooldown already active',
      `(${secondsLeft(ws.epochResetCooldownUntil)}s remaining)`,
    );
  }
}

function onClaimFailed(entry: RewardLogEntry, err: unknown): void {
  const text = errorText(err);
  console.error('[Mining] get_reward() FAILED:', text);
  const failed: RewardLogEntry = { ...entry, status: 'error', error: text };

  if (isRateLimit(text)) {
    ws.graphqlBackoffUntil = now() + RATE_LIMIT_BACKOFF_MS;
    console.warn(`[Mining] ⚠️ get_reward(): 429 rate limit — backing off ${RATE_LIMIT_BACKOFF_MS / 1000}s, skipping recovery`);
    addEntry(failed);
    return;
  }

  ws.consecutiveRewardErrors += 1;
  const n = ws.consecutiveRewardErrors;
  if (n >= REWARD_ERRORS_FOR_RECOVERY) {
    if (!isContractRefusal(text)) {
      console.error('[Mining]', n, 'consecutive reward errors → triggering dead-SDK recovery');
      ws.consecutiveRewardErrors = 0;
      toast.info('Mining engine recovering — please wait...');
      if (ws.miningWallet) reportMiningStop(ws.miningWallet);
      after(0, () => {
        void _doRecovery();
      });
    } else {
      console.warn(
        '[Mining] 3+ reward errors but contract-level rejection (exit_code 52/402) — not recovering SDK. Keys may not be registered on-chain.',
      );
      toast.warning('Taps not registering — try Re-confirm Keys in Settings.');
      ws.consecutiveRewardErrors = 0;
    }
  }
  addEntry(failed);
}

// ---- chain reads ------------------------------------------------------------------------------

export async function fetchChainData(): Promise<void> {
  if (now() < ws.graphqlBackoffUntil) {
    console.log(`[Mining] ⏸ fetchChainData: GraphQL backoff active, ${secondsLeft(ws.graphqlBackoffUntil)}s remaining`);
    return;
  }
  let data;
  try {
    data = await quillEngineService.getMinerData();
  } catch (err) {
    if (isRateLimit(errorText(err))) {
      ws.graphqlBackoffUntil = now() + RATE_LIMIT_BACKOFF_MS;
      console.warn(`[Mining] ⚠️ fetchChainData: 429 rate limit — backing off ${RATE_LIMIT_BACKOFF_MS / 1000}s`);
    }
    return;
  }
  patchMining({ chainData: data });
  if (data.tapSum5m > 0n) {
    ws.positiveTapsSeen = true;
    if (data.epoch5mStart > 0n) {
      ws.distinctEpochs.add(data.epoch5mStart);
      if (ws.distinctEpochs.size >= DISTINCT_EPOCHS_FOR_CLAIM) {
        console.log('[Mining] 🎯 Epoch boundary:', ws.distinctEpochs.size, 'distinct epochs, latest', String(data.epoch5mStart));
        ws.distinctEpochs.clear();
        void collectReward('epoch_boundary');
      }
    }
  }
}

// ---- reward poll and foreground -----------------------------------------------------------------

function miningWanted(): boolean {
  return ws.shouldAutoRestart || isRunning();
}

function onNativeRewardTick(): void {
  if (!quillEngineService.isInitialized) return;
  if (!miningWanted()) {
    console.log('[Mining] native reward-tick: mining inactive, skipping get_reward()');
    return;
  }
  console.log('[Mining] native reward-tick → calling get_reward()');
  collectReward('auto').catch((err: unknown) => console.error('[Mining] native reward-tick poll failed:', err));
}

function onWorkerRewardTick(): void {
  if (!quillEngineService.isInitialized) return;
  const s = miningState();
  const active = miningWanted();
  console.log(
    `[Mining] ⏰ reward poll tick: status=${s.status} shouldAutoRestart=${ws.shouldAutoRestart}` +
      ` tapSum5m=${s.chainData?.tapSum5m ?? '—'} epochFull=${ws.epochFull} active=${active}`,
  );
  if (!active) {
    console.log('[Mining] ⏸ reward poll: mining inactive, skipping get_reward()');
    return;
  }
  console.log('[Mining] global reward poll: calling get_reward()...');
  ws.lastPollAt = now();
  collectReward('auto').catch((err: unknown) => console.error('[Mining] global reward poll failed:', err));
}

/** Starts the reward poll and the foreground handler once per page; it is never stopped. */
export function ensureRewardPollRunning(): void {
  if (ws.rewardPollRunning) return;
  ws.rewardPollRunning = true;
  if (isDesktopHost()) {
    console.log('[Mining] starting native reward poll (host timer, every 15s)');
    void startNativeRewardPoll();
    void listenRewardTick(onNativeRewardTick);
  } else {
    startWorkerTimer(TIMER_REWARD, REWARD_POLL_INTERVAL_MS, onWorkerRewardTick);
  }
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') onForeground();
    });
  }
}

export function onForeground(): void {
  if (ws.shouldAutoRestart && !ws.wakeLock) void acquireWakeLock();
  if (!quillEngineService.isInitialized) {
    if (ws.shouldAutoRestart) {
      console.log('[Mining] app foregrounded: SDK not initialized → triggering recovery');
      after(0, () => {
        void _doRecovery();
      });
    }
    return;
  }
  const s = miningState();
  const sincePoll = now() - ws.lastPollAt;
  console.log(
    `[Mining] 👁 app foregrounded: status=${s.status} shouldAutoRestart=${ws.shouldAutoRestart}` +
      ` inRestartGap=${ws.inRestartGap} epochFull=${ws.epochFull}` +
      ` epochSession=${ws.epochSessionCount}/${SESSIONS_PER_EPOCH} tapSum5m=${s.chainData?.tapSum5m ?? '—'}` +
      ` sinceLastPoll=${sincePoll}ms`,
  );
  if (miningWanted()) {
    if (sincePoll < FOREGROUND_CLAIM_THROTTLE_MS) {
      console.log(`[Mining] 👁 foreground: skipping get_reward() (last poll ${sincePoll}ms ago, throttle ${FOREGROUND_CLAIM_THROTTLE_MS}ms)`);
    } else {
      ws.lastPollAt = now();
      collectReward('auto').catch(() => {});
    }
  } else {
    console.log('[Mining] 👁 foreground: mining inactive, skipping get_reward()');
  }
  const status = miningState().status;
  if (ws.shouldAutoRestart && ws.miningWallet && status !== 'mining' && status !== 'starting') {
    if (ws.inRestartGap) {
      console.log('[Mining] app foregrounded: in restart gap, skipping recovery', status);
    } else {
      console.log('[Mining] app foregrounded: should be mining but status =', status, '→ triggering recovery');
      after(0, () => {
        void _doRecovery();
      });
    }
  }
}

// ---- recovery ---------------------------------------------------------------------------------

/** Rebuilds the miner against rotated endpoints and resumes mining if it should run. */
export async function _doRecovery(): Promise<void> {
  if (ws.recoveryInProgress) {
    console.log('[Mining] _doRecovery: already in progress, skipping');
    return;
  }
  ws.recoveryInProgress = true;
  console.log('[Mining] _doRecovery: starting dead-SDK recovery...');
  try {
    const creds = credentials();
    if (!creds) {
      console.warn('[Mining] _doRecovery: no credentials in auth store, aborting');
      return;
    }
    const ok = await quillEngineService.reinit(creds.address, creds.publicKey, creds.secretKey);
    if (!ok) {
      console.warn('[Mining] _doRecovery: reinit failed, will retry on next error cycle');
      return;
    }
    console.log('[Mining] _doRecovery: reinit success — SDK recovered');
    ws.consecutiveRewardErrors = 0;
    ws.consecutiveRejections = 0;
    ws.consecutiveCorrupted = 0;
    if (ws.shouldAutoRestart && ws.miningWallet && !isRunning()) {
      console.log('[Mining] _doRecovery: resuming mining...');
      startNextSession(ws.miningWallet);
    }
  } finally {
    ws.recoveryInProgress = false;
  }
}

function withTimeout<T>(work: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const cancel = after(ms, () => reject(new Error(`miner initialisation timed out after ${ms}ms`)));
    work.then(
      (value) => {
        cancel();
        resolve(value);
      },
      (err: unknown) => {
        cancel();
        reject(err);
      },
    );
  });
}

/**
 * The one way the engine builds a miner: within the time limit, counting refusals of an
 * unregistered key (402). Failures reach the caller.
 */
async function initMinerGuarded(creds: MinerCredentials): Promise<void> {
  try {
    // A timed-out initialisation keeps running in the adapter; the next call joins it.
    await withTimeout(quillEngineService.init(creds.address, creds.publicKey, creds.secretKey), ENSURE_INIT_TIMEOUT_MS);
  } catch (err) {
    ws.initError = errorText(err);
    if (isKeyNotRegistered(ws.initError)) {
      reportKeysRegistered(false);
      ws.init402Failures += 1;
      if (ws.init402Failures === INIT_402_WARN_COUNT) {
        console.warn('[Mining] 3+ init failures with exit_code 402 — keys not registered on-chain');
        toast.warning('Mining keys not registered. Open Settings → Re-confirm Keys.');
      }
    } else {
      ws.init402Failures = 0;
    }
    throw err;
  }
  reportKeysRegistered(true);
  ws.init402Failures = 0;
  ws.initError = null;
}

/** Initialises the miner if needed; answers whether one is ready. Never throws. */
export async function ensureMinerInitialized(): Promise<boolean> {
  if (quillEngineService.isInitialized) return true;
  const creds = credentials();
  if (!creds) {
    console.warn('[Mining] ensureMinerInitialized: no credentials in auth store');
    ws.initError = 'no credentials';
    return false;
  }
  console.log('[Mining] ensureMinerInitialized: re-initializing Miner...');
  try {
    await initMinerGuarded(creds);
    console.log('[Mining] ensureMinerInitialized: success');
    return true;
  } catch (err) {
    console.warn('[Mining] ensureMinerInitialized: failed:', err);
    return false;
  }
}

// ---- start retries ----------------------------------------------------------------------------

function removeOnlineListener(): void {
  if (ws.onlineListener && typeof window !== 'undefined') window.removeEventListener('online', ws.onlineListener);
  ws.onlineListener = null;
}

function cancelPendingRetry(): void {
  ws.cancelRetry?.();
  ws.cancelRetry = null;
}

function stopRestoreProbe(): void {
  ws.cancelProbe?.();
  ws.cancelProbe = null;
}

/** The pending retry comes forward: the network answers again. */
function retrySoon(retry: () => void): void {
  console.log('[Mining] 🌐 network restored — force retry in 2s');
  removeOnlineListener();
  stopRestoreProbe();
  cancelPendingRetry();
  ws.cancelRetry = after(NETWORK_RESTORED_RETRY_MS, retry);
}

/**
 * One light read: the miner's account when a miner exists, otherwise the key check that builds one
 * (the SDK's only network step in Miner.new), which the retry then finds ready.
 */
async function probeNetwork(): Promise<void> {
  if (quillEngineService.isInitialized) {
    await quillEngineService.getMinerData();
    return;
  }
  const creds = credentials();
  if (!creds) throw new Error('no credentials');
  await initMinerGuarded(creds);
  ws.initFailures = 0;
}

// An outage behind a live link fires no "online" event, so without this the retry schedule alone
// (up to 120 s) decides how long mining stays down after the network is back.
function startRestoreProbe(onRestored: () => void): void {
  stopRestoreProbe();
  let stopped = false;
  let cancelTick = () => {};
  const stop = () => {
    stopped = true;
    cancelTick();
  };
  const next = () => {
    cancelTick = after(RESTORE_PROBE_INTERVAL_MS, () => void tick());
  };
  const tick = async (): Promise<void> => {
    if (!ws.shouldAutoRestart || isRunning()) {
      if (ws.cancelProbe === stop) ws.cancelProbe = null;
      return;
    }
    // Offline: the "online" event brings the retry forward. Under a 429 back-off: no requests at all.
    if ((typeof navigator !== 'undefined' && navigator.onLine === false) || now() < ws.graphqlBackoffUntil) {
      next();
      return;
    }
    try {
      await probeNetwork();
    } catch (err) {
      if (stopped) return;
      const text = errorText(err);
      // A 429 proves the network is back but says "not now": ask again at the next tick.
      if (isNetworkFailure(text) || isRateLimit(text)) {
        next();
        return;
      }
      // Any other answer (keys not registered, …) would meet the retry just the same.
      console.log('[Mining] restore probe: network answered with', text, '— the retry keeps its schedule');
      if (ws.cancelProbe === stop) ws.cancelProbe = null;
      return;
    }
    if (!stopped) onRestored();
  };
  ws.cancelProbe = stop;
  console.log(`[Mining] 📡 restore probe: checking the network every ${RESTORE_PROBE_INTERVAL_MS / 1000}s while the retry waits`);
  next();
}

/**
 * Schedules one `startMining` for the wallet. When `failure` (what made the start fail) is a
 * network failure, a network restore brings the retry forward to 2 s: the browser's "online" event,
 * or the restore probe when the link stayed up.
 */
export function scheduleMinerRetry(walletName: string, delayMs: number, failure: unknown): void {
  cancelPendingRetry();
  stopRestoreProbe();
  const retry = () => {
    ws.cancelRetry = null;
    stopRestoreProbe();
    if (!ws.shouldAutoRestart) return;
    console.log('[Mining] 🔄 retry: attempting startMining...');
    startNextSession(walletName);
  };
  const offline = typeof navigator !== 'undefined' && navigator.onLine === false;
  if (offline && !ws.onlineListener && typeof window !== 'undefined') {
    const onOnline = () => retrySoon(retry);
    ws.onlineListener = onOnline;
    window.addEventListener('online', onOnline);
  }
  ws.cancelRetry = after(delayMs, retry);
  if (failure !== null && failure !== undefined && isNetworkFailure(errorText(failure))) {
    startRestoreProbe(() => retrySoon(retry));
  }
}

/** Used by `stopMining`: no retry, restore probe or network-restore listener survives a stop. */
export function cancelMinerRetry(): void {
  cancelPendingRetry();
  stopRestoreProbe();
  removeOnlineListener();
}
