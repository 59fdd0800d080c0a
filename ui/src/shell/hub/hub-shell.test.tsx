import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { type AuthUser, useAuthStore } from '../../account';
import { SoundEngine } from '../../base';
import { useHoursStore } from '../../mining';
import { HoursChip } from './hours-chip';
import { HubShell } from './hub-shell';
import { useOnboardingStore } from './onboarding-store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const guest: AuthUser = { walletName: 'bob', minerAddress: '', miningKeys: null, isAuthorized: true, activatedAt: null, isGuest: true };

let host: HTMLElement;
let root: Root;
let play: ReturnType<typeof vi.spyOn>;

beforeAll(async () => {
  // Lazy views: loaded once here so that a switch only waits for a few turns.
  await import('./profile-view');
  await import('../../media/leaderboard');
  await import('../../games/library/game-library-view');
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  vi.spyOn(globalThis, 'fetch').mockImplementation(() => Promise.reject(new Error('offline')));
  // The library store logs the failed catalog fetch.
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  play = vi.spyOn(SoundEngine, 'play').mockImplementation(() => {});
  useAuthStore.setState({ user: guest, step: 'authorized' });
  useOnboardingStore.setState({ completed: true, step: 0 });
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const nav = (label: string) =>
  [...host.querySelectorAll<HTMLButtonElement>('.bottom-bar button')].find((b) => b.textContent === label) as HTMLButtonElement;

async function press(el: Element | null | undefined) {
  await act(async () => {
    (el as HTMLElement).click();
    // Lazy views resolve on later turns.
    for (let i = 0; i < 20; i++) await new Promise((r) => setImmediate(r));
  });
}

describe('hub shell', () => {
  it('the bottom bar: current button inert, others click and switch', async () => {
    await act(async () => root.render(<HubShell />));
    expect(nav('Mining').getAttribute('aria-current')).toBe('page');
    const view = host.querySelector('.home-view');
    await press(nav('Mining'));
    expect(play).not.toHaveBeenCalled();
    expect(host.querySelector('.home-view')).toBe(view);

    // Scrolled down, then another view: it opens at its top.
    const main = host.querySelector('.hub-main') as HTMLElement;
    let scrolled = 640;
    Object.defineProperty(main, 'scrollTop', { get: () => scrolled, set: (to: number) => (scrolled = to), configurable: true });
    await press(nav('Leaders'));
    expect(play).toHaveBeenCalledWith('uiClick');
    expect(nav('Leaders').getAttribute('aria-current')).toBe('page');
    expect(host.querySelector('.leaders-view')).not.toBeNull();
    expect(host.querySelector('.home-view')).toBeNull();
    expect(scrolled).toBe(0);
  });

  it('Settings in the header opens the profile on settings; games then profile shows the plain profile', async () => {
    await act(async () => root.render(<HubShell />));
    await press(host.querySelector('.home-head [title="Settings"]'));
    expect(nav('Profile').getAttribute('aria-current')).toBe('page');
    expect(host.querySelector('[aria-label="Back to profile"]')).not.toBeNull();

    await press(nav('Games'));
    await press(nav('Profile'));
    expect(host.querySelector('[aria-label="Back to profile"]')).toBeNull();
    expect(host.querySelector('.profile-view h1')?.textContent).toBe('Profile');
  });

  it('a guest sees the play-mode panel, whose button signs out', async () => {
    const logout = vi.fn();
    useAuthStore.setState({ logout });
    await act(async () => root.render(<HubShell />));
    expect(host.querySelector('.guest-card')?.textContent).toContain('Play Mode');
    await press([...host.querySelectorAll('.guest-card button')].find((b) => b.textContent === 'Start Mining'));
    expect(logout).toHaveBeenCalled();
  });
});

describe('hours chip', () => {
  it.each([
    [5, true, '∞', '∞ whitelisted'],
    [2.345, false, '2.3h', '2.35 hours'],
    [0.5, false, '30min', '30 minutes'],
    [0, false, '0h', '0 hours'],
  ])('balance %s, whitelisted %s', async (balance, isWhitelisted, shown, copied) => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    useHoursStore.setState({ balance, isWhitelisted });
    await act(async () => root.render(<HoursChip />));
    const chip = host.querySelector('.hours-chip') as HTMLButtonElement;
    expect(chip.title).toBe('Your hours balance — press to copy it');
    expect(chip.textContent).toContain(shown);
    await act(async () => chip.click());
    expect(writeText).toHaveBeenCalledWith(copied);
    expect(chip.textContent).toContain('✓ copied');
    await act(async () => void vi.advanceTimersByTime(1500));
    expect(chip.textContent).toContain(shown);
  });
});
