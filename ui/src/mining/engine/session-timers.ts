import { stopWorkerTimer } from '../../base/timers/worker-timer';

export const TIMER_COUNTDOWN = 'countdown';
export const TIMER_CHAIN_POLL = 'chainPoll';
export const TIMER_AUTO_TAP = 'autoTap';

export function stopSessionTimers(): void {
  stopWorkerTimer(TIMER_COUNTDOWN);
  stopWorkerTimer(TIMER_CHAIN_POLL);
  stopWorkerTimer(TIMER_AUTO_TAP);
}
