import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../tests/support/fake-host';
import {
  isDesktopHost,
  listenRewardTick,
  openExternal,
  startNativeRewardPoll,
  stopNativeRewardPoll,
  updateTrayStatus,
} from './index';

afterEach(removeFakeHost);

describe('outside the host', () => {
  it('reports no host, sends nothing and listens to nothing', async () => {
    expect(isDesktopHost()).toBe(false);
    await expect(updateTrayStatus('⛏ Mining: Active')).resolves.toBeUndefined();
    await expect(startNativeRewardPoll()).resolves.toBeUndefined();
    await expect(stopNativeRewardPoll()).resolves.toBeUndefined();
    const unlisten = await listenRewardTick(() => {});
    expect(typeof unlisten).toBe('function');
    expect(() => unlisten()).not.toThrow();
  });
});

describe('inside the host', () => {
  it('sends each command with its arguments', async () => {
    const host = installFakeHost();
    expect(isDesktopHost()).toBe(true);
    await updateTrayStatus('⛏ Mining: Active');
    await startNativeRewardPoll();
    await stopNativeRewardPoll();
    expect(host.calls).toEqual([
      { command: 'update_tray_status', args: { status: '⛏ Mining: Active' } },
      { command: 'start_reward_poll' },
      { command: 'stop_reward_poll' },
    ]);
  });

  it.each([
    ['update_tray_status', () => updateTrayStatus('x'), '[deskapp-bridge] updateTrayStatus failed:'],
    ['start_reward_poll', () => startNativeRewardPoll(), '[deskapp-bridge] startNativeRewardPoll failed:'],
    ['stop_reward_poll', () => stopNativeRewardPoll(), '[deskapp-bridge] stopNativeRewardPoll failed:'],
  ])('turns a failing %s into a warning', async (command, call, warning) => {
    const host = installFakeHost();
    const err = new Error('denied');
    host.failing.set(command, err);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(call()).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith(warning, err);
  });

  it('calls the tick callback without arguments until unsubscribed', async () => {
    const host = installFakeHost();
    const tick = vi.fn();
    const unlisten = await listenRewardTick(tick);
    host.emit('mining://reward-tick', { ignored: true });
    host.emit('mining://window-hidden');
    expect(tick).toHaveBeenCalledTimes(1);
    expect(tick).toHaveBeenCalledWith();
    unlisten();
    host.emit('mining://reward-tick');
    expect(tick).toHaveBeenCalledTimes(1);
  });

  it('resolves to a no-op when subscribing fails', async () => {
    const host = installFakeHost();
    host.listenFails = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const unlisten = await listenRewardTick(() => {});
    expect(warn).toHaveBeenCalledWith('[deskapp-bridge] listenRewardTick failed:', expect.any(Error));
    expect(() => unlisten()).not.toThrow();
  });
});

describe('openExternal', () => {
  const play = 'https://play.google.com/store/apps/details?id=net.brenvale.wallet&hl=en';

  it('asks the host opener and retries a failed store listing as market://', async () => {
    const host = installFakeHost();
    let first = true;
    host.invoke = (command, args) => {
      host.calls.push({ command, args });
      if (first) {
        first = false;
        return Promise.reject(new Error('no handler'));
      }
      return Promise.resolve(null);
    };
    await openExternal(play);
    expect(host.calls.map((c) => c.args)).toEqual([{ url: play }, { url: 'market://details?id=net.brenvale.wallet' }]);
  });

  it('passes other host failures to the caller', async () => {
    const host = installFakeHost();
    host.failing.set('opener.open', new Error('refused'));
    await expect(openExternal('https://example.org/')).rejects.toThrow('refused');
    expect(host.calls).toHaveLength(1);
  });

  it('opens a new browsing context without opener outside the host', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await openExternal('https://example.org/a');
    expect(open).toHaveBeenCalledWith('https://example.org/a', '_blank', 'noopener,noreferrer');
  });
});
