import { getHost, invokeHost } from './host';

export const REWARD_TICK_EVENT = 'mining://reward-tick';
export const WINDOW_HIDDEN_EVENT = 'mining://window-hidden';

const noop = (): void => {};

// None of these reject: the mining engine calls them on its hot path and must not be derailed by the host.

export async function updateTrayStatus(status: string): Promise<void> {
  if (!getHost()) return;
  try {
    await invokeHost('update_tray_status', { status });
  } catch (err) {
    console.warn('[deskapp-bridge] updateTrayStatus failed:', err);
  }
}

export async function startNativeRewardPoll(): Promise<void> {
  if (!getHost()) return;
  try {
    await invokeHost('start_reward_poll');
  } catch (err) {
    console.warn('[deskapp-bridge] startNativeRewardPoll failed:', err);
  }
}

export async function stopNativeRewardPoll(): Promise<void> {
  if (!getHost()) return;
  try {
    await invokeHost('stop_reward_poll');
  } catch (err) {
    console.warn('[deskapp-bridge] stopNativeRewardPoll failed:', err);
  }
}

export async function listenRewardTick(callback: () => void): Promise<() => void> {
  const host = getHost();
  if (!host) return noop;
  try {
    const unlisten = await host.listen(REWARD_TICK_EVENT, () => callback());
    return typeof unlisten === 'function' ? unlisten : noop;
  } catch (err) {
    console.warn('[deskapp-bridge] listenRewardTick failed:', err);
    return noop;
  }
}

/** The host closed its window to the tray (the page may still count as visible there). */
export async function listenWindowHidden(callback: () => void): Promise<() => void> {
  const host = getHost();
  if (!host) return noop;
  try {
    const unlisten = await host.listen(WINDOW_HIDDEN_EVENT, () => callback());
    return typeof unlisten === 'function' ? unlisten : noop;
  } catch (err) {
    console.warn('[deskapp-bridge] listenWindowHidden failed:', err);
    return noop;
  }
}
