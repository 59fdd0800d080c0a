import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../account';
import type { AuthUser } from '../../account';
import { useMiningStore } from '../engine';
import { ws } from '../engine/working-state';
import { MiningPanel } from './mining-panel';
import { TAP_SETTINGS_KEY, tapIntervalFor, useTapSettingsStore } from './tap-settings-store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const user: AuthUser = {
  walletName: 'alice',
  minerAddress: `0:${'a'.repeat(64)}`,
  miningKeys: { public: 'p'.repeat(64), secret: 's'.repeat(64), deep_link: 'https://link.example/k' },
  isAuthorized: true,
  activatedAt: 1,
};

let root: Root;
let host: HTMLElement;
let epochAnswer: Response | Error;

function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.spyOn(console, 'log').mockImplementation(() => {});
  epochAnswer = json({ epoch_no: 5443, progress_pct: 41.6, eta_reset_at: Date.now() + 187_000 });
  vi.spyOn(globalThis, 'fetch').mockImplementation((input) => {
    const url = String(input);
    if (url.includes('/miner/stats')) return Promise.resolve(json({ lockedTorq: 1234.5 }));
    if (url.includes('/miner/wallet-balance')) return Promise.resolve(json({ liquid: 98765.25 }));
    if (url.includes('/epoch')) return epochAnswer instanceof Error ? Promise.reject(epochAnswer) : Promise.resolve(epochAnswer);
    return Promise.reject(new Error(`unexpected ${url}`));
  });
  useAuthStore.setState({ user, reconfirmKeys: vi.fn(), keysNotRegistered: false });
  useMiningStore.setState({ status: 'idle', chainData: null, rewardLog: [], totalTaps: 0, startMining: vi.fn(), stopMining: vi.fn(() => Promise.resolve()) });
  ws.shouldAutoRestart = false;
  ws.inRestartGap = false;
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
});

async function render(props: Partial<Parameters<typeof MiningPanel>[0]> = {}) {
  await act(async () => {
    root.render(<MiningPanel showTransactions={false} rewardCount={0} {...props} />);
  });
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

const button = () => host.querySelector<HTMLButtonElement>('.mine-button') as HTMLButtonElement;
const press = () => act(() => button().click());

describe('start/stop button', () => {
  it.each([
    ['no wallet name does nothing', null, 'idle', false, null],
    ['keys needed opens the re-confirmation', { ...user, miningKeys: { public: 'p', secret: 's', deep_link: '' } }, 'idle', false, 'reconfirm'],
    ['idle starts mining for the wallet', user, 'idle', false, 'start'],
    ['mining stops', user, 'mining', false, 'stop'],
    ['waiting between sessions stops', user, 'stopped', true, 'stop'],
    ['starting without a pending restart does nothing', user, 'starting', false, null],
  ] as const)('%s', async (_name, who, status, pending, expected) => {
    useAuthStore.setState({ user: who });
    useMiningStore.setState({ status });
    ws.shouldAutoRestart = pending;
    await render();
    await press();
    const s = useMiningStore.getState();
    expect(vi.mocked(s.startMining).mock.calls).toEqual(expected === 'start' ? [['alice']] : []);
    expect(s.stopMining).toHaveBeenCalledTimes(expected === 'stop' ? 1 : 0);
    expect(useAuthStore.getState().reconfirmKeys).toHaveBeenCalledTimes(expected === 'reconfirm' ? 1 : 0);
    // A tooltip on the button's glyph would cover the countdown while the pointer rests there.
    expect(button().querySelectorAll('[title]')).toHaveLength(0);
  });

  it('shows the countdown to the next epoch while mining and the labels by state', async () => {
    const start = BigInt(Math.floor(Date.now() / 1000)) - 83n;
    useMiningStore.setState({ status: 'mining', chainData: { tapSum: 1n, tapSum5m: 7n, epochStart: start, epoch5mStart: start, fetchedAt: 0 } });
    await render();
    expect(host.querySelector('.mine-countdown')?.textContent).toBe('4:07');
    expect(host.querySelector('.mine-label')?.textContent).toBe('Stop mining');
    expect(button().getAttribute('aria-label')).toBe('Stop mining');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(host.querySelector('.mine-countdown')?.textContent).toBe('4:05');
    expect(host.textContent).toContain('Started');
    expect(host.textContent).not.toContain('Started—');

    await act(async () => useMiningStore.setState({ status: 'stopped' }));
    ws.shouldAutoRestart = true;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(host.querySelector('.mine-label')?.textContent).toBe('Auto-restart soon');
    expect(host.querySelector('.mine-countdown')?.textContent).toBe('—');
  });
});

describe('keys the network refused', () => {
  it('shows the warning with a way to re-confirm while the network refuses the keys', async () => {
    useAuthStore.setState({ keysNotRegistered: true });
    await render();
    expect(host.querySelector('.keys-banner')?.textContent).toContain('Mining is failing: keys not registered.');
    await act(async () => (host.querySelector('.keys-banner-cta') as HTMLButtonElement).click());
    expect(useAuthStore.getState().reconfirmKeys).toHaveBeenCalledTimes(1);
    await act(async () => useAuthStore.setState({ keysNotRegistered: false }));
    expect(host.querySelector('.keys-banner')).toBeNull();
  });
});

describe('server figures', () => {
  it('shows locked and unlocked TORQ in the English number form and the network epoch card', async () => {
    await render();
    const text = host.textContent ?? '';
    expect(text).toContain('1,234.5');
    expect(text).toContain('98,765.25');
    expect(text).toContain('Network Epoch #5443');
    expect(text).toContain('42%');
    expect(text).toContain('resets in 3m 07s');
    const calls = vi.mocked(fetch).mock.calls;
    const epochCall = calls.find(([u]) => String(u).endsWith('/api/epoch'));
    expect(epochCall?.[1]?.credentials).toBe('omit');
    expect(calls.some(([u]) => String(u).includes('/miner/stats?wallet=alice'))).toBe(true);
  });

  it('keeps the epoch card hidden while "/epoch" fails, and its last answer afterwards', async () => {
    epochAnswer = json({ error: 'down' }, 503);
    await render();
    expect(host.querySelector('.epoch-card')).toBeNull();
    epochAnswer = json({ epoch_no: 7, progress_pct: 140, eta_reset_at: Date.now() - 5 });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(15_000);
    });
    expect(host.querySelector('.epoch-card')?.textContent).toContain('#7');
    expect(host.querySelector('.epoch-card')?.textContent).toContain('100%');
    expect(host.querySelector('.epoch-card')?.textContent).toContain('resets in now');
    epochAnswer = new Error('offline');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(15_000);
    });
    expect(host.querySelector('.epoch-card')?.textContent).toContain('#7');
  });

  it('shows "—", an empty ring and no start date while no epoch start is known', async () => {
    useMiningStore.setState({ status: 'mining', chainData: { tapSum: 0n, tapSum5m: 0n, epochStart: 0n, epoch5mStart: 0n, fetchedAt: 0 } });
    await render();
    expect(host.querySelector('.mine-countdown')?.textContent).toBe('—');
    const ring = host.querySelector('.mine-ring-fill') as SVGCircleElement;
    expect(ring.getAttribute('stroke-dashoffset')).toBe(ring.getAttribute('stroke-dasharray'));
    expect(host.textContent).toContain('Started—');
    expect(host.textContent).not.toContain('1970');
  });
});

describe('tap speed', () => {
  it.each([
    [50, 3000],
    [60, 2500],
    [70, 2142],
    [80, 1875],
    [90, 1666],
    [100, 1500],
    [0, 2000],
  ])('%i taps per epoch → %i ms between taps', (taps, ms) => {
    expect(tapIntervalFor(taps)).toBe(ms);
  });

  it('picks a value from the picker; values outside the options are refused', async () => {
    useTapSettingsStore.setState({ tapsPerEpoch: 70 });
    await render();
    await act(() => host.querySelector<HTMLButtonElement>('.chip-button')?.click());
    const options = [...host.querySelectorAll<HTMLButtonElement>('.tap-picker-option')];
    expect(options.map((o) => o.textContent)).toEqual(['50', '60', '70', '80', '90', '100']);
    await act(() => options[4].click());
    expect(useTapSettingsStore.getState().tapsPerEpoch).toBe(90);
    expect(host.querySelector('.tap-picker')).toBeNull();
    expect(JSON.parse(localStorage.getItem(TAP_SETTINGS_KEY) ?? '{}')).toEqual({ state: { tapsPerEpoch: 90 }, version: 1 });
    useTapSettingsStore.getState().setTapsPerEpoch(75);
    expect(useTapSettingsStore.getState().tapsPerEpoch).toBe(90);
  });

  it('the chip closes the open picker, as a press outside does', async () => {
    await render();
    const chip = host.querySelector<HTMLButtonElement>('.chip-button') as HTMLButtonElement;
    // A real press: pointerdown reaches the document before the click.
    const pressOn = (target: Element) =>
      act(() => {
        target.dispatchEvent(new Event('pointerdown', { bubbles: true }));
        if (target instanceof HTMLElement) target.click();
      });
    await pressOn(chip);
    expect(host.querySelector('.tap-picker')).not.toBeNull();
    await pressOn(chip);
    expect(host.querySelector('.tap-picker')).toBeNull();
    expect(chip.getAttribute('aria-expanded')).toBe('false');
    await pressOn(chip);
    await pressOn(document.body);
    expect(host.querySelector('.tap-picker')).toBeNull();
  });

  it.each([
    ['another format version', { state: { tapsPerEpoch: 90 }, version: 0 }, 70],
    ['a value outside the options', { state: { tapsPerEpoch: 55 }, version: 1 }, 70],
    ['a valid setting', { state: { tapsPerEpoch: 100 }, version: 1 }, 100],
  ])('a stored setting of %s loads as %s', async (_name, stored, expected) => {
    useTapSettingsStore.setState({ tapsPerEpoch: 70 }); // as at page load
    localStorage.setItem(TAP_SETTINGS_KEY, JSON.stringify(stored));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await useTapSettingsStore.persist.rehydrate();
    expect(useTapSettingsStore.getState().tapsPerEpoch).toBe(expected);
    localStorage.removeItem(TAP_SETTINGS_KEY);
  });
});
