import { useEffect } from 'react';
import { useFortuneCookieStore, useGiftStore } from '../../media';
import { useOnboardingStore } from './onboarding-store';

// The first start's overlays come one after another (cookie, gift, onboarding), never stacked.
let deferred = false;

const overlayShown = () => useFortuneCookieStore.getState().visible || useOnboardingStore.getState().step !== 0;

/** The daily routine's gift task: the one-time arcade skin, unless it was seen or is showing. */
export function runGiftTask(): void {
  const gift = useGiftStore.getState();
  if (!gift.shouldShowGift() || gift.isOpen) return;
  if (overlayShown()) {
    deferred = true; // shown by useDeferredGift once the others have closed
    return;
  }
  gift.open('arcade');
}

/** For the life of the shell: a gift held back by another overlay opens when that one closes. */
export function useDeferredGift(): void {
  const cookieShown = useFortuneCookieStore((s) => s.visible);
  const onboardingShown = useOnboardingStore((s) => s.step !== 0);
  useEffect(() => {
    if (!deferred || cookieShown || onboardingShown) return;
    deferred = false;
    runGiftTask();
  }, [cookieShown, onboardingShown]);
}
