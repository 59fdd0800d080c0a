import { idbService } from '../../account';
import { trackEvent } from '../../base';
import type { ChainData } from '../quill-engine';
import { quillEngineService } from '../quill-engine';
import {
  DEFICIT_HIGH,
  EPOCH_RESET_CHECK_MS,
  EPOCH_RESET_COOLDOWN_MS,
  EPOCH_RESET_WAIT_LIMIT_MS,
  EPOCH_TAP_ALLOWANCE,
  EXPECTED_TAPS_PER_SESSION,
  EXTENDED_COOLDOWN_MS,
  NEXT_START_POLL_MS,
  REJECTION_BACKOFF_BASE_MS,
  REJECTION_BACKOFF_MAX_MS,
  SESSION_RESTART_DELAY_MS,
  SESSIONS_PER_EPOCH,
} from './constants';
import { miningState, patchMining } from './mining-state';
import { startNextSession } from './next-start';
import { _doRecovery, collectReward, ensureMinerInitialized } from './reward-recovery';
import { stopSessionTimers } from './session-timers';
import { after, now } from './timing';
import { ws } from './working-state';

const ALLOWANCE = BigInt(EPOCH_TAP_ALLOWANCE);

/** Wait before the first next-start poll after n consecutive rejections: 5, 10, 20, 40, then 60 s. */
export function rejectionBackoffMs(n: number): number {
  if (n <= 0) return 0;
  return Math.min(REJECTION_BACKOFF_BASE_MS * 2 ** (n - 1), REJECTION_BACKOFF_MAX_MS);
}

function epochAge(): string {
  const start = miningState().chainData?.epoch5mStart;
  if (!start) return 'unknown';
  return `${Math.max(0, Math.floor(now() / 1000) - Number(start))}s`;
}

// ---- tap audit --------------------------------------------------------------------------------

/** On each accepted session, with the chain record read right after it. */
export function tapAudit(data: ChainData): void {
  const tapSum5m = data.tapSum5m ?? 0n;
  const session = miningState().session;
  console.log('[Mining] session_accepted FULL DATA:', {
    sinceSessionStart: session ? `${now() - session.startedAt}ms` : 'n/a',
    tapSum: String(data.tapSum),
    tapSum5m: String(tapSum5m),
    epochStart: String(data.epochStart),
    epoch5mStart: String(data.epoch5mStart),
    prevTapSum5m: String(ws.prevTapSum5m),
    epochFull: ws.epochFull,
    session: `${ws.epochSessionCount}/${SESSIONS_PER_EPOCH}`,
    epochAge: epochAge(),
  });

  if (ws.auditBaseline === null) {
    console.log('[Mining] ℹ️ Tap audit: first session_accepted, recording baseline=', String(tapSum5m));
  } else {
    const diff = tapSum5m - ws.auditBaseline;
    const accepted = diff > 0n ? Number(diff) : 0;
    const missed = Math.max(0, EXPECTED_TAPS_PER_SESSION - accepted);
    if (missed > 0) {
      ws.tapDeficit = Math.min(ws.tapDeficit + missed, EPOCH_TAP_ALLOWANCE);
      console.warn(
        `[Mining] ⚠️ Tap audit: expected=${EXPECTED_TAPS_PER_SESSION}, accepted=${accepted}, missed=${missed}, total deficit=${ws.tapDeficit}`,
      );
      if (ws.tapDeficit >= DEFICIT_HIGH) {
        trackEvent('mining_tap_deficit_high', {
          deficit: ws.tapDeficit,
          missed_this_session: missed,
          consecutive_rejections: ws.consecutiveRejections,
          epoch_session: ws.epochSessionCount,
        });
      }
    } else {
      console.log(`[Mining] ✅ Tap audit: accepted=${accepted}, no deficit`);
    }
  }
  ws.auditBaseline = tapSum5m;

  if (tapSum5m < ws.prevTapSum5m) {
    console.log('[Mining] session_accepted: epoch reset detected');
    ws.epochFull = false;
    ws.epochSessionCount = 0;
    ws.tapDeficit = 0;
    ws.auditBaseline = null;
    ws.positiveTapsSeen = false;
    ws.epochResetCooldownUntil = now() + EPOCH_RESET_COOLDOWN_MS;
    console.log(`[Mining] 🔄 Tap deficit + audit baseline reset on epoch reset. Cooldown ${EPOCH_RESET_COOLDOWN_MS / 1000}s`);
  }
  ws.prevTapSum5m = tapSum5m;

  if (tapSum5m >= ALLOWANCE) {
    ws.epochFull = true;
    console.log(`[Mining] 🏁 EPOCH FULL: tap_sum_5m=${tapSum5m} ≥ ${EPOCH_TAP_ALLOWANCE} — sessions PAUSED until epoch reset`);
  } else {
    console.log(`[Mining] tap_sum_5m=${tapSum5m}/${EPOCH_TAP_ALLOWANCE} ✓`);
  }
}

// ---- session end ------------------------------------------------------------------------------

/** The first end signal of a session ends it; later ones find the status changed and do nothing. */
export function onSessionEnd(walletName: string | null): void {
  if (miningState().status !== 'mining') return;
  stopSessionTimers();

  const rejected = ws.sessionRejected;
  if (rejected) {
    ws.sessionRejected = false;
    console.log('[Mining] 🔚 onSessionEnd: session was REJECTED — NOT incrementing epochSessionCount');
  } else {
    ws.epochSessionCount += 1;
  }

  patchMining((s) => ({
    status: 'stopped',
    secondsLeft: 0,
    session: s.session ? { ...s.session, status: 'stopped' } : s.session,
  }));
  if (walletName) {
    idbService.clearSession(walletName).catch((err: unknown) => console.warn('[Mining] session record delete failed:', err));
  }
  console.log(
    `[Mining] 🔚 onSessionEnd: session ${ws.epochSessionCount}/${SESSIONS_PER_EPOCH}, epochFull=${ws.epochFull},` +
      ` submitFailed=${ws.submitFailed}, rejected=${rejected}, baseline tapSum5m=${ws.tapSum5mBefore},` +
      ` tapDeficit=${ws.tapDeficit}, epoch age ${epochAge()}`,
  );

  collectReward('session_end').catch((err: unknown) => console.error('[Mining] onSessionEnd: collectReward failed:', err));

  if (!ws.shouldAutoRestart || !ws.miningWallet) return;
  const wallet = ws.miningWallet;
  if (ws.epochFull) {
    console.log('[Mining] 🏁 Epoch full (tap_sum_5m confirmed) — NOT restarting. get_reward() continues polling every 15s.');
    waitForEpochReset();
  } else if (ws.epochSessionCount >= SESSIONS_PER_EPOCH) {
    console.log(
      '[Mining] 🏁',
      ws.epochSessionCount,
      `sessions done — extended cooldown ${EXTENDED_COOLDOWN_MS / 1000}s for blockchain verification...`,
    );
    ws.epochSessionCount = 0;
    ws.inRestartGap = true;
    after(EXTENDED_COOLDOWN_MS, () => {
      ws.inRestartGap = false;
      if (ws.shouldAutoRestart) startNextSession(wallet);
    });
  } else {
    pollForNextStart(wallet);
  }
}

// ---- next start -------------------------------------------------------------------------------

function pollForNextStart(wallet: string): void {
  ws.inRestartGap = true;
  const rejections = ws.consecutiveRejections;
  const backoff = rejectionBackoffMs(rejections);
  const tag = `[Mining] Session ${ws.epochSessionCount}/${SESSIONS_PER_EPOCH}:`;
  if (backoff > 0) console.log(`${tag} rejection backoff ${backoff / 1000}s (${rejections} consecutive rejections)`);
  else console.log(`${tag} polling canStart()...`);
  const submitFailedAtEnd = ws.submitFailed;
  const endedAt = now();

  const poll = async (): Promise<void> => {
    if (!ws.shouldAutoRestart) {
      ws.inRestartGap = false;
      return;
    }
    const can = await quillEngineService.canStart();
    const elapsed = now() - endedAt;
    if (can) {
      const cooldown = ws.epochResetCooldownUntil - now();
      if (cooldown > 0) {
        console.log(`${tag} canStart=true but epoch reset cooldown ${Math.ceil(cooldown / 1000)}s remaining`);
        after(NEXT_START_POLL_MS, () => void poll());
        return;
      }
      console.log(`${tag} canStart=true after ${elapsed}ms, starting next session`);
      ws.inRestartGap = false;
      // A stop may have landed while canStart() was on its way; it must not be undone here.
      if (ws.shouldAutoRestart) startNextSession(wallet);
      return;
    }
    if (elapsed >= SESSION_RESTART_DELAY_MS) {
      console.warn(`${tag} canStart() still false after ${elapsed}ms`);
      if (submitFailedAtEnd) {
        console.warn(`${tag} submit failed + timeout → recovery`);
        await _doRecovery();
      } else {
        console.warn(`${tag} timeout, no submit error → starting anyway`);
      }
      ws.inRestartGap = false;
      if (ws.shouldAutoRestart) startNextSession(wallet);
      return;
    }
    console.log(`${tag} canStart=false (${elapsed}ms), next poll in 1s`);
    after(NEXT_START_POLL_MS, () => void poll());
  };

  after(Math.max(NEXT_START_POLL_MS, backoff), () => void poll());
}

// ---- epoch reset ------------------------------------------------------------------------------

function waitForEpochReset(): void {
  const began = now();
  const check = async (): Promise<void> => {
    if (!ws.shouldAutoRestart || !ws.miningWallet) return;
    if (!ws.epochFull) {
      console.log('[Mining] Epoch reset detected — resuming mining');
      startNextSession(ws.miningWallet);
      return;
    }
    if (now() - began >= EPOCH_RESET_WAIT_LIMIT_MS) {
      console.warn('[Mining] Epoch reset check timeout (10m) — forcing restart');
      ws.epochFull = false;
      ws.epochSessionCount = 0;
      startNextSession(ws.miningWallet);
      return;
    }
    let tapSum5m: bigint;
    try {
      // A recovery that failed during the wait (network down) leaves no miner; without one every
      // check would fail until the 10-minute limit, long after the epoch has reset.
      if (!quillEngineService.isInitialized) await ensureMinerInitialized();
      tapSum5m = (await quillEngineService.getMinerData()).tapSum5m ?? 0n;
    } catch {
      after(EPOCH_RESET_CHECK_MS, () => void check());
      return;
    }
    if (tapSum5m < ws.prevTapSum5m || tapSum5m < ALLOWANCE) {
      console.log(`[Mining] Epoch reset confirmed: tap_sum_5m=${tapSum5m} (prev=${ws.prevTapSum5m}) — resuming`);
      ws.epochFull = false;
      ws.epochSessionCount = 0;
      ws.prevTapSum5m = tapSum5m;
      if (ws.shouldAutoRestart && ws.miningWallet) startNextSession(ws.miningWallet);
      return;
    }
    console.log(`[Mining] Still waiting for epoch reset: tap_sum_5m=${tapSum5m}/${EPOCH_TAP_ALLOWANCE}`);
    after(EPOCH_RESET_CHECK_MS, () => void check());
  };
  after(EPOCH_RESET_CHECK_MS, () => void check());
}
