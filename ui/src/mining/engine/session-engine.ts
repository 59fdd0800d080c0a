import { forceReconnectAllWs, idbService } from '../../account';
import { trackEvent } from '../../base';
import { updateTrayStatus } from '../../desktop';
import { toast } from '../../base/toasts';
import { fill, t } from '../../base/i18n';
import { getAutoTapIntervalMs } from '../panel/tap-settings-store';
import { quillEngineService } from '../quill-engine';
import { startWorkerTimer } from '../../base/timers/worker-timer';
import {
  CHAIN_POLL_INTERVAL_MS,
  CORRUPTED_RECOVERY_DELAY_MS,
  CORRUPTED_STOP_COUNT,
  COUNTDOWN_INTERVAL_MS,
  DEFAULT_AUTO_TAP_INTERVAL_MS,
  EPOCH_TAP_ALLOWANCE,
  INIT_FAILURES_BEFORE_LONG,
  INIT_RETRY_DELAYS_MS,
  INIT_RETRY_LONG_MS,
  MAX_EVENTS,
  MAX_MAKEUP_TAPS_PER_SESSION,
  MINING_SESSION_MS,
  READY_FALLBACK_MS,
  SESSION_RESTART_DELAY_MS,
  SESSION_SECONDS,
  SESSIONS_PER_EPOCH,
  TAP_JITTER_MAX_MS,
  TRAY_ACTIVE,
  TRAY_IDLE,
} from './constants';
import { miningState, patchMining } from './mining-state';
import { setSessionStarter } from './next-start';
import { onSessionEnd, rejectionBackoffMs, tapAudit } from './pacing';
import {
  _doRecovery,
  cancelMinerRetry,
  ensureMinerInitialized,
  ensureRewardPollRunning,
  fetchChainData,
  scheduleMinerRetry,
} from './reward-recovery';
import { TIMER_AUTO_TAP, TIMER_CHAIN_POLL, TIMER_COUNTDOWN, stopSessionTimers } from './session-timers';
import { after, now, sleep } from './timing';
import { credentials, currentUser, errorText, hoursAllowMining, reportMiningStart, reportMiningStop } from './user-context';
import { acquireWakeLock, releaseWakeLock } from './wake-lock';
import { type Tap, ws } from './working-state';

export const ERROR_SDK_STUCK = 'SDK session stuck. Restart the app.';
export const ERROR_CONFLICT = 'Mining active in another window or device. Close other sessions and retry.';
export const ERROR_NO_HOURS = 'no_hours';

const randomInt = (lo: number, hi: number): number => lo + Math.floor(Math.random() * (hi - lo + 1));
const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));

function makeSessionId(): string {
  let suffix = '';
  for (let i = 0; i < 6; i += 1) suffix += Math.floor(Math.random() * 36).toString(36);
  return `${now().toString(36)}-${suffix}`;
}

function isRunning(): boolean {
  const status = miningState().status;
  return status === 'mining' || status === 'starting';
}

// ---- start ------------------------------------------------------------------------------------

export function startMining(walletName: string): void {
  if (isRunning()) return;
  if (ws.startInProgress) {
    console.log('[Mining] startMining: already starting (async guard), skipping duplicate call');
    return;
  }
  if (currentUser()?.isGuest) {
    console.log('[Mining] startMining blocked: user is in play-only mode');
    return;
  }
  if (!ws.shouldAutoRestart) {
    const s = miningState();
    ws.freshStart = { at: now(), totalSessions: s.totalSessions, totalTaps: s.totalTaps };
    trackEvent('mining_started', { trigger: 'manual' });
  }
  checkHours(walletName);

  ws.startInProgress = true;
  ws.shouldAutoRestart = true;
  ws.miningWallet = walletName;
  if (!ws.wakeLock) void acquireWakeLock();
  patchMining({ status: 'starting', error: null });

  void runStartSequence(walletName).finally(() => {
    ws.startInProgress = false;
  });
}

/** Runs beside the start sequence and does not cancel it: its verdict applies from the next session. */
function checkHours(walletName: string): void {
  void hoursAllowMining()
    .catch((err: unknown) => {
      console.warn('[Mining] hours check failed, mining on:', err);
      return true;
    })
    .then((allowed) => {
      if (!allowed) {
        console.log('[Mining] ⏱ No mining hours left — stopping auto-restart');
        ws.shouldAutoRestart = false;
        patchMining({ status: 'idle', error: ERROR_NO_HOURS });
        return;
      }
      reportMiningStart(walletName);
    });
}

function onInitFailure(): void {
  ws.initFailures += 1;
  const n = ws.initFailures;
  const offline = typeof navigator !== 'undefined' && navigator.onLine === false;
  let delay: number;
  let error: string;
  if (n >= INIT_FAILURES_BEFORE_LONG) {
    console.warn('[Mining] ensureMinerInitialized:', n, 'failed attempts, will keep retrying with long backoff');
    error = t(offline ? 'mining.offlineLong' : 'mining.serverDownLong');
    delay = INIT_RETRY_LONG_MS;
  } else {
    error = fill(t(offline ? 'mining.offlineRetry' : 'mining.serverDownRetry'), { n, of: INIT_FAILURES_BEFORE_LONG });
    delay = INIT_RETRY_DELAYS_MS[n - 1];
  }
  patchMining({ status: 'idle', error });
  if (ws.shouldAutoRestart && ws.miningWallet) scheduleMinerRetry(ws.miningWallet, delay, ws.initError);
}

function installUnloadHandler(): void {
  if (ws.unloadHandlerInstalled || typeof window === 'undefined') return;
  ws.unloadHandlerInstalled = true;
  window.addEventListener('pagehide', () => {
    if (!quillEngineService.isInitialized) return;
    quillEngineService.stop().catch(() => {});
  });
}

/** false when the start has to end here. */
async function ensureCanStart(): Promise<boolean> {
  const can = await quillEngineService.canStart();
  console.log('[Mining] can_start():', can);
  if (can) return true;
  console.warn('[Mining] can_start()=false — stale IDB session, attempting reinit() with rotated endpoints...');
  const creds = credentials();
  if (!creds) {
    console.error('[Mining] can_start() recovery: no credentials in auth store');
    patchMining({ status: 'idle', error: ERROR_SDK_STUCK });
    return false;
  }
  const reinitOk = await quillEngineService.reinit(creds.address, creds.publicKey, creds.secretKey);
  const canAfter = reinitOk && (await quillEngineService.canStart());
  if (!canAfter) {
    console.error('[Mining] reinit() recovery failed, cannot start mining');
    patchMining({ status: 'idle', error: ERROR_SDK_STUCK });
    const wallet = ws.miningWallet;
    if (ws.shouldAutoRestart && wallet) {
      after(SESSION_RESTART_DELAY_MS, () => {
        if (ws.shouldAutoRestart) startMining(wallet);
      });
    }
    return false;
  }
  console.log('[Mining] reinit() recovery success, can_start()=', canAfter);
  ws.consecutiveRejections = 0;
  ws.consecutiveCorrupted = 0;
  return true;
}

function createSession(walletName: string): string {
  const startedAt = now();
  const id = makeSessionId();
  idbService
    .saveSession({ id: walletName, walletName, startedAt, durationMs: MINING_SESSION_MS, taps: 0, savedAt: startedAt })
    .catch((err: unknown) => console.warn('[Mining] session record save failed:', err));
  patchMining((s) => ({
    session: { id, startedAt, durationMs: MINING_SESSION_MS, taps: 0, status: 'mining' },
    tapCount: 0,
    totalSessions: s.totalSessions + 1,
    secondsLeft: SESSION_SECONDS,
    status: 'mining',
  }));
  void updateTrayStatus(TRAY_ACTIVE);
  return id;
}

async function waitForEpochCooldown(): Promise<void> {
  const remaining = ws.epochResetCooldownUntil - now();
  if (remaining <= 0) return;
  console.log('[Mining] ⏳ epoch reset cooldown active', `${Math.ceil(remaining / 1000)}s remaining`);
  await sleep(remaining);
  console.log('[Mining] epoch reset cooldown elapsed, proceeding with session start');
}

async function readBaseline(): Promise<void> {
  try {
    const data = await quillEngineService.getMinerData();
    ws.tapSumBefore = data.tapSum ?? 0n;
    ws.tapSum5mBefore = data.tapSum5m ?? 0n;
  } catch {
    console.warn('[Mining] pre-session getMinerData() failed, skipping verification baseline');
    ws.tapSumBefore = 0n;
    ws.tapSum5mBefore = 0n;
  }
}

function queueMakeUpTaps(): void {
  if (ws.tapDeficit <= 0) return;
  const before = ws.tapSum5mBefore;
  // bigint first: the counter is a u64 and may in principle exceed the allowance by far.
  const capacity = before >= BigInt(EPOCH_TAP_ALLOWANCE) ? 0 : EPOCH_TAP_ALLOWANCE - Number(before);
  const n = Math.min(ws.tapDeficit, capacity, MAX_MAKEUP_TAPS_PER_SESSION);
  if (n > 0) {
    for (let i = 0; i < n; i += 1) ws.tapQueue.push({ x: randomInt(100, 199), y: randomInt(120, 199) });
    console.log(`[Mining] 🔧 Tap deficit compensation: queued ${n} (deficit=${ws.tapDeficit}, capacity=${capacity})`);
    ws.tapDeficit -= n;
  } else {
    console.log(`[Mining] 🔧 Tap deficit ${ws.tapDeficit}, tapSum5m=${before}: no capacity left this epoch`);
  }
}

async function runStartSequence(walletName: string): Promise<void> {
  try {
    if (!quillEngineService.isInitialized) {
      if (!(await ensureMinerInitialized())) {
        onInitFailure();
        return;
      }
      ws.initFailures = 0;
    }

    ensureRewardPollRunning();
    installUnloadHandler();

    if (!(await ensureCanStart())) return;

    const sessionId = createSession(walletName);
    ws.workerReady = false;
    ws.submitFailed = false;

    await waitForEpochCooldown();
    await readBaseline();
    queueMakeUpTaps();

    after(READY_FALLBACK_MS, () => {
      const s = miningState();
      if (ws.workerReady || s.status !== 'mining' || s.session?.id !== sessionId) return;
      console.log('[Mining] worker ready fallback (3s timeout), flushing queue');
      ws.workerReady = true;
      sendTaps(ws.tapQueue.splice(0));
    });

    await quillEngineService.start(handleSdkEvent, MINING_SESSION_MS);

    console.log(
      `[Mining] 🚀 session started: ${ws.epochSessionCount + 1}/${SESSIONS_PER_EPOCH}, duration=${MINING_SESSION_MS}ms,` +
        ` baseline tapSum5m=${ws.tapSum5mBefore}, tapDeficit=${ws.tapDeficit}, queue=${ws.tapQueue.length},` +
        ` epochFull=${ws.epochFull}, at ${new Date(now()).toISOString()}`,
    );

    let tapInterval = DEFAULT_AUTO_TAP_INTERVAL_MS;
    try {
      tapInterval = getAutoTapIntervalMs();
    } catch {
      // keep the default
    }
    ws.tapCentre = { cx: randomInt(100, 199), cy: randomInt(120, 199) };
    ws.sessionStartedAt = now();
    startWorkerTimer(TIMER_COUNTDOWN, COUNTDOWN_INTERVAL_MS, onCountdownTick);
    startWorkerTimer(TIMER_CHAIN_POLL, CHAIN_POLL_INTERVAL_MS, onChainPollTick);
    startWorkerTimer(TIMER_AUTO_TAP, tapInterval, onAutoTapTick);

    void fetchChainData();
  } catch (err) {
    console.error('[Mining] startMining failed:', err);
    patchMining({ status: 'error', error: errorText(err) || 'Start failed' });
    if (ws.miningWallet) reportMiningStop(ws.miningWallet);
    // Nothing else would start the next session while the window is hidden (no foreground event
    // comes), so a refused start (429, overlap, network) is retried like a failed initialisation.
    if (ws.shouldAutoRestart && ws.miningWallet) scheduleMinerRetry(ws.miningWallet, SESSION_RESTART_DELAY_MS, err);
  }
}

// ---- taps -------------------------------------------------------------------------------------

function countTaps(n: number): void {
  patchMining((s) => ({
    tapCount: s.tapCount + n,
    totalTaps: s.totalTaps + n,
    session: s.session ? { ...s.session, taps: s.session.taps + n } : s.session,
  }));
}

/** Sends taps to the miner; a tap whose call throws is dropped. Answers how many went through. */
function sendTaps(taps: Tap[]): number {
  let sent = 0;
  for (const tap of taps) {
    try {
      quillEngineService.addTap(tap.x, tap.y);
      sent += 1;
    } catch {
      // that tap is lost
    }
  }
  if (sent > 0) countTaps(sent);
  return sent;
}

const meanOfThree = (): number => (Math.random() + Math.random() + Math.random()) / 3;

function onAutoTapTick(): void {
  if (miningState().status !== 'mining') return;
  after(Math.floor(Math.random() * TAP_JITTER_MAX_MS), () => {
    if (miningState().status !== 'mining') return;
    const { cx, cy } = ws.tapCentre;
    const x = clamp(Math.floor(cx + (meanOfThree() - 0.5) * 120), 10, 290);
    const y = clamp(Math.floor(cy + (meanOfThree() - 0.5) * 100), 10, 290);
    if (!ws.workerReady) {
      ws.tapQueue.push({ x, y });
      return;
    }
    try {
      quillEngineService.addTap(x, y);
    } catch {
      return;
    }
    countTaps(1);
  });
}

function onCountdownTick(): void {
  const s = miningState();
  if (s.status !== 'mining') {
    stopSessionTimers();
    return;
  }
  if (s.secondsLeft <= 1) {
    stopSessionTimers();
    patchMining({ secondsLeft: 0 });
    onSessionEnd(ws.miningWallet);
    return;
  }
  patchMining({ secondsLeft: s.secondsLeft - 1 });
}

function onChainPollTick(): void {
  if (miningState().status !== 'mining') {
    stopSessionTimers();
    return;
  }
  void fetchChainData();
}

// ---- SDK events -------------------------------------------------------------------------------

type EventRecord = Record<string, unknown>;

function asRecord(value: unknown): EventRecord | null {
  return value !== null && typeof value === 'object' ? (value as EventRecord) : null;
}

function parseEvent(raw: unknown): EventRecord | null {
  if (typeof raw !== 'string') return asRecord(raw);
  try {
    return asRecord(JSON.parse(raw));
  } catch {
    return null;
  }
}

export function handleSdkEvent(raw: unknown): void {
  console.log('[Mining] SDK event:', raw);
  patchMining((s) => ({ events: [...s.events, raw].slice(-MAX_EVENTS) }));
  const event = parseEvent(raw);
  if (!event) return;
  const kind = typeof event.action === 'string' ? event.action : typeof event.type === 'string' ? event.type : '';
  const data = asRecord(event.data);

  switch (kind) {
    case 'status_updated':
      onStatusUpdated(data);
      break;
    case 'submit_session_root':
      if (event.error) onSubmitFailed(event.error);
      break;
    case 'session_accepted':
      onSessionAccepted();
      break;
    case 'session_rejected': {
      ws.consecutiveRejections += 1;
      ws.sessionRejected = true;
      const n = ws.consecutiveRejections;
      console.warn(`[Mining] ❌ session_rejected! rejection #${n}, backoff ${rejectionBackoffMs(n) / 1000}s`);
      break;
    }
    case 'session_end':
    case 'end':
    case 'SessionEnd':
    case 'complete':
      onSessionEnd(ws.miningWallet);
      break;
    default:
      break;
  }
}

function onStatusUpdated(data: EventRecord | null): void {
  const status = data?.status;
  if (status === 'computing' && !ws.workerReady) {
    ws.workerReady = true;
    const taps = ws.tapQueue.splice(0);
    if (taps.length > 0) {
      after(0, () => {
        if (miningState().status !== 'mining') return;
        const sent = sendTaps(taps);
        if (sent > 0) console.log('[Mining] worker ready flush: sent', sent, 'queued taps');
      });
    }
  } else if (status === 'submitting') {
    console.log('[Mining] worker submitting results to blockchain...');
  }

  if (data?.miner_state_corrupted) {
    onMinerStateCorrupted();
    return;
  }

  if (status === 'removed' || status === 'finished') {
    console.log('[Mining] worker status:', status, '→ triggering session end');
    onSessionEnd(ws.miningWallet);
  }
}

function onMinerStateCorrupted(): void {
  ws.consecutiveCorrupted += 1;
  const n = ws.consecutiveCorrupted;
  if (n >= CORRUPTED_STOP_COUNT) {
    console.error(
      '[Mining] ⛔',
      n,
      'consecutive miner_state_corrupted — likely another session is active on this account. Stopping mining.',
    );
    ws.consecutiveCorrupted = 0;
    patchMining({ status: 'error', error: ERROR_CONFLICT });
    toast.error('Mining conflict — another session is active. Close other tabs/devices and restart.');
    try {
      quillEngineService.stop().catch(() => {});
    } catch {
      // no miner to stop
    }
    if (ws.miningWallet) reportMiningStop(ws.miningWallet);
    return;
  }
  console.warn('[Mining] miner_state_corrupted', n, '— reconnecting sockets, recovery in 15s');
  forceReconnectAllWs();
  after(CORRUPTED_RECOVERY_DELAY_MS, () => {
    void _doRecovery();
  });
}

function onSubmitFailed(error: unknown): void {
  ws.submitFailed = true;
  ws.consecutiveRejections += 1;
  const n = ws.consecutiveRejections;
  const text = errorText(error);
  console.warn('[Mining] ⚠️ submit_session_root FAILED:', text, `(backoff #${n})`);
  if (n === 3 || n === 10) {
    trackEvent('mining_submit_failed_streak', { streak: n, epoch_session: ws.epochSessionCount, error: text.slice(0, 80) });
  }
  if (n === 1 || n % 3 === 0) toast.warning('Connection lost — reconnecting. Taps will resume shortly.');
  forceReconnectAllWs();
}

function onSessionAccepted(): void {
  ws.submitFailed = false;
  ws.consecutiveRejections = 0;
  ws.consecutiveCorrupted = 0;
  console.log('[Mining] session accepted by network, fetching chain data...');
  void fetchChainData();
  quillEngineService.getMinerData().then(tapAudit, (err: unknown) => {
    console.warn('[Mining] session_accepted: getMinerData() failed:', err);
  });
}

// ---- stop -------------------------------------------------------------------------------------

export async function stopMining(): Promise<void> {
  if (ws.freshStart) {
    const s = miningState();
    const fresh = ws.freshStart;
    trackEvent('mining_stopped', {
      duration_s: Math.floor((now() - fresh.at) / 1000),
      sessions: s.totalSessions - fresh.totalSessions,
      taps: s.totalTaps - fresh.totalTaps,
    });
    ws.freshStart = null;
  }
  ws.shouldAutoRestart = false;
  ws.startInProgress = false;
  ws.initFailures = 0;
  cancelMinerRetry();

  const wallet = ws.miningWallet;
  ws.miningWallet = null;
  ws.inRestartGap = false;
  releaseWakeLock();
  if (wallet) reportMiningStop(wallet);

  stopSessionTimers();
  patchMining({ status: 'stopping' });
  try {
    await quillEngineService.stop();
  } catch (err) {
    patchMining({ status: 'error', error: errorText(err) || 'Stop failed' });
    return;
  }
  patchMining((s) => ({
    status: 'stopped',
    secondsLeft: 0,
    session: s.session ? { ...s.session, status: 'stopped' } : s.session,
  }));
  if (wallet) {
    idbService.clearSession(wallet).catch((err: unknown) => console.warn('[Mining] session record delete failed:', err));
  }
  void updateTrayStatus(TRAY_IDLE);
}

// ---- exhausted hours --------------------------------------------------------------------------

function onHoursDepleted(): void {
  if (ws.hoursDepletedHandling || !ws.shouldAutoRestart) return;
  ws.hoursDepletedHandling = true;
  console.log('[Mining] ⏱ hours:depleted event — stopping auto-mining');
  ws.shouldAutoRestart = false;
  after(0, () => {
    const done = () => {
      ws.hoursDepletedHandling = false;
    };
    if (isRunning()) {
      void stopMining().finally(done);
    } else {
      patchMining({ status: 'idle', error: ERROR_NO_HOURS });
      done();
    }
  });
}

setSessionStarter(startMining);
if (typeof window !== 'undefined') window.addEventListener('hours:depleted', onHoursDepleted);
