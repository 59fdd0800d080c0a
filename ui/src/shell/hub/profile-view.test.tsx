import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../account';
import { useFortuneCookieStore } from '../../media';
import { useHoursStore, useMiningStore } from '../../mining';
import { ProfileView } from './profile-view';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const json = (body: unknown) => new Response(JSON.stringify(body), { status: 200, headers: { 'Content-Type': 'application/json' } });

let host: HTMLElement;
let root: Root;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
  useAuthStore.setState({ user: { walletName: 'alice', minerAddress: 'm', miningKeys: null, isAuthorized: true, activatedAt: 1 } });
  useHoursStore.setState({ fetchBalance: vi.fn(async () => {}) });
  host = document.createElement('div');
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const tile = (label: string) =>
  [...host.querySelectorAll('.stat-tile')].find((t) => t.textContent?.includes(label))?.textContent ?? '';

describe('profile', () => {
  it('"Total taps" is the all-time count, not today\'s; the cookie streak rows outlive the cookie modal', async () => {
    useMiningStore.setState({ totalTaps: 4000 });
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(json({ tapSum: 5000, currentTaps: 12 }));
    useFortuneCookieStore.setState({ lastStreak: 3, result: null, visible: false });
    await act(async () => root.render(<ProfileView initialSettingsOpen={false} />));
    await act(async () => void vi.advanceTimersByTime(1500));
    expect(tile('Total taps')).toContain('5,000');
    expect(host.querySelector('.identity-streak')?.textContent).toBe('🔥 3-day streak');
    expect(host.querySelector('.row-card')?.textContent).toContain('3 days');
  });
});
