import { useEffect } from 'react';
import { useAuthStore } from '../../account';
import { useFortuneCookieStore, useGiftStore } from '../../media';
import { useOnboardingStore } from './onboarding-store';

const START_DELAY_MS = 1200;

/** Starts the steps a little after the hub appears, for a mining user who has not seen them. */
export function useOnboardingStart(): void {
  const eligible = useAuthStore((s) => !!s.user?.walletName && !s.user.isGuest);
  const completed = useOnboardingStore((s) => s.completed);
  const step = useOnboardingStore((s) => s.step);
  // Waits its turn behind the cookie and the gift: the delay starts again once they have closed.
  const cookieShown = useFortuneCookieStore((s) => s.visible);
  const giftShown = useGiftStore((s) => s.isOpen);
  const otherShown = cookieShown || giftShown;

  useEffect(() => {
    if (!eligible || completed || step !== 0 || otherShown) return;
    // The overlay is fetched during the delay, so it shows at once when its time comes.
    import('./onboarding-overlay').catch(() => {});
    const timer = setTimeout(() => useOnboardingStore.getState().start(), START_DELAY_MS);
    return () => clearTimeout(timer);
  }, [eligible, completed, step, otherShown]);
}
