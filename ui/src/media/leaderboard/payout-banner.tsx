import { useEffect, useState } from 'react';
import { type Payout, apiService, useHoursStore } from '../../mining';
import { fill, useT } from '../../base/i18n';
import { payoutLine, payoutTotal } from './leaderboard-format';

const SHOWN_LINES = 5;

/** Rewards the server paid for a top place, until the user acknowledges them. */
export function PayoutBanner({ walletName }: { walletName: string }) {
  const t = useT();
  const [payouts, setPayouts] = useState<Payout[]>([]);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let gone = false;
    setPayouts([]);
    apiService
      .fetchPayouts(walletName)
      .then((r) => {
        if (!gone) setPayouts(r.payouts);
      })
      .catch(() => {});
    return () => {
      gone = true;
    };
  }, [walletName]);

  if (payouts.length === 0) return null;

  const claim = async () => {
    setBusy(true);
    setFailed(false);
    const reply = await apiService.acknowledgePayouts(
      walletName,
      payouts.map((p) => p.id),
    );
    setBusy(false);
    // Unconfirmed rewards stay on screen with a word about it, to be claimed again.
    if (!reply.ok) {
      setFailed(true);
      return;
    }
    setPayouts([]);
    if (reply.balance !== null) useHoursStore.setState({ balance: reply.balance });
  };

  return (
    <div className="card payout-banner" role="status">
      <span className="payout-trophy" aria-hidden="true">
        🏆
      </span>
      <div className="payout-body">
        <strong>{t('leaders.payouts.title')}</strong>
        <p>{t('leaders.payouts.subtitle').replace('{hours}', payoutTotal(payouts).toFixed(0))}</p>
        <ul>
          {payouts.slice(0, SHOWN_LINES).map((p) => (
            <li key={String(p.id)}>{payoutLine(p, t)}</li>
          ))}
        </ul>
        {payouts.length > SHOWN_LINES && <p className="payout-more">{fill(t('leaders.payoutMore'), { n: payouts.length - SHOWN_LINES })}</p>}
        {failed && <p className="payout-failed">{t('leaders.payouts.failed')}</p>}
        <button type="button" className="btn btn-primary btn-small" disabled={busy} onClick={() => void claim()}>
          {busy ? '...' : t('leaders.payouts.claim')}
        </button>
      </div>
    </div>
  );
}
