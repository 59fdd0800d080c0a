import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../account';
import { useFortuneCookieStore, useGiftStore } from '../../media';
import { startDailyRoutine } from './daily-routine';
import { runGiftTask, useDeferredGift } from './gift-link';
import { useOnboardingStart } from './onboarding-start';
import { useOnboardingStore } from './onboarding-store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Shell() {
  useOnboardingStart();
  useDeferredGift();
  return null;
}

let root: Root;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  localStorage.clear();
  useAuthStore.setState({ user: { walletName: 'alice', minerAddress: 'm', miningKeys: null, isAuthorized: true, activatedAt: 1 } });
  useOnboardingStore.setState({ completed: false, step: 0 });
  useGiftStore.setState({ isOpen: false, giftThemeId: null });
  useFortuneCookieStore.getState().reset();
  root = createRoot(document.createElement('div'));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

const shown = () => [useFortuneCookieStore.getState().visible, useGiftStore.getState().isOpen, useOnboardingStore.getState().step !== 0];

describe('the first start\'s overlays', () => {
  it('come one after another: cookie, then gift, then onboarding', async () => {
    act(() => root.render(<Shell />));
    const stop = startDailyRoutine(
      { loginBonus: () => {}, cookie: () => useFortuneCookieStore.setState({ visible: true }), gift: runGiftTask },
      { now: () => Date.now(), setTimeout: (fn, ms) => { const t = setTimeout(fn, ms); return () => clearTimeout(t); }, setInterval: () => () => {} },
    );
    for (let ms = 0; ms < 2000; ms += 100) await act(async () => void vi.advanceTimersByTime(100));
    expect(shown()).toEqual([true, false, false]);
    act(() => useFortuneCookieStore.getState().dismiss());
    expect(shown()).toEqual([false, true, false]);
    act(() => useGiftStore.getState().close());
    await act(async () => void vi.advanceTimersByTime(1200));
    expect(shown()).toEqual([false, false, true]);
    stop();
  });
});
