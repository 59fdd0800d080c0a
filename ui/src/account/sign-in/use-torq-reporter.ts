import { useEffect } from 'react';
import { useAuthStore } from '../auth-store';

/**
 * Binds and starts the token reporter while the main application is shown for a wallet user; loaded
 * on demand, and not started if the screen closed while the wallet was being looked up.
 */
export function useTorqReporter(): void {
  const walletName = useAuthStore((s) => s.user?.walletName ?? '');
  const isGuest = useAuthStore((s) => s.user?.isGuest === true);

  useEffect(() => {
    if (!walletName || isGuest) return;
    let closed = false;
    import('../token-reporter')
      .then(async (reporter) => {
        await reporter.initTorqReporter(walletName);
        if (!closed) reporter.startAutoReport();
      })
      .catch((err: unknown) => console.error('[App] torq reporter init failed:', err));
    return () => {
      closed = true;
    };
  }, [walletName, isGuest]);
}
