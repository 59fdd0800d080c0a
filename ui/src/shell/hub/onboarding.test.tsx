import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type AuthUser, useAuthStore } from '../../account';
import { OnboardingOverlay } from './onboarding-overlay';
import { useOnboardingStart } from './onboarding-start';
import { ONBOARDING_KEY, useOnboardingStore } from './onboarding-store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const miner: AuthUser = { walletName: 'alice', minerAddress: `0:${'a'.repeat(64)}`, miningKeys: null, isAuthorized: true, activatedAt: 1 };

function Harness() {
  useOnboardingStart();
  return <OnboardingOverlay />;
}

let host: HTMLElement;
let root: Root;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  localStorage.clear();
  useOnboardingStore.setState({ completed: false, step: 0 });
  useAuthStore.setState({ user: miner });
  host = document.createElement('div');
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

const button = (name: string) => [...host.querySelectorAll('button')].find((b) => b.textContent === name);

describe('onboarding', () => {
  it('steps: next 1→2→done, finish from anywhere, nothing from 0', () => {
    const s = () => useOnboardingStore.getState();
    s().next();
    expect([s().step, s().completed]).toEqual([0, false]);
    s().start();
    s().next();
    expect([s().step, s().completed]).toEqual([2, false]);
    s().next();
    expect([s().step, s().completed]).toEqual([0, true]);
    useOnboardingStore.setState({ completed: false, step: 1 });
    s().finish();
    expect([s().step, s().completed]).toEqual([0, true]);
    // Only `completed` is kept across restarts.
    expect(JSON.parse(localStorage.getItem(ONBOARDING_KEY) ?? '')).toEqual({ state: { completed: true }, version: 0 });
  });

  it('opens 1200 ms after the shell for a mining user and walks both steps', () => {
    act(() => root.render(<Harness />));
    act(() => void vi.advanceTimersByTime(1199));
    expect(host.textContent).toBe('');
    act(() => void vi.advanceTimersByTime(1));
    expect(host.textContent).toContain('Play games, earn hours');
    expect(host.textContent).toContain('Step 1 of 2');
    act(() => button('Continue →')?.click());
    expect(host.textContent).toContain('Start automining');
    expect(host.querySelectorAll('.onboarding-mark.is-done')).toHaveLength(1);
    act(() => button('Got it')?.click());
    expect(host.textContent).toBe('');
    expect(useOnboardingStore.getState().completed).toBe(true);
  });

  it.each([
    ['a guest', { ...miner, isGuest: true }, false],
    ['a finished user', miner, true],
  ])('does not open for %s', (_name, user, completed) => {
    useAuthStore.setState({ user });
    useOnboardingStore.setState({ completed });
    act(() => root.render(<Harness />));
    act(() => void vi.advanceTimersByTime(5000));
    expect(useOnboardingStore.getState().step).toBe(0);
  });

  it('cancels the start when the user leaves before 1200 ms', () => {
    act(() => root.render(<Harness />));
    act(() => void vi.advanceTimersByTime(1000));
    act(() => useAuthStore.setState({ user: null }));
    act(() => void vi.advanceTimersByTime(5000));
    expect(useOnboardingStore.getState().step).toBe(0);
  });
});
