import { useEffect } from 'react';
import { useFortuneCookieStore } from '../../media';
import { type RoutineClock, startDailyRoutine } from './daily-routine';
import { runGiftTask } from './gift-link';
import { claimLoginBonus } from './login-bonus';
import { setWorkerInterval } from './worker-interval';

const shellClock: RoutineClock = {
  now: () => Date.now(),
  setTimeout(fn, ms) {
    const timer = setTimeout(fn, ms);
    return () => clearTimeout(timer);
  },
  setInterval: setWorkerInterval,
};

/** Cookie, gift and login bonus: at start, when a new UTC day begins and on becoming visible. */
export function useDailyRoutine(walletName: string): void {
  useEffect(() => {
    if (!walletName) return;
    return startDailyRoutine(
      {
        loginBonus: () => void claimLoginBonus(walletName),
        cookie: () => {
          const cookie = useFortuneCookieStore.getState();
          if (cookie.shouldShow()) void cookie.claim(walletName);
        },
        gift: runGiftTask,
      },
      shellClock,
    );
  }, [walletName]);
}
