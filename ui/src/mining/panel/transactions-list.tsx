import { useT } from '../../base/i18n';
import { useMiningStore } from '../engine';
import { formatAge, formatClock, summariseRewardLog } from './reward-log-view';
import { useTicker } from './use-ticker';

const SHOWN = 10;

export function TransactionsList() {
  const t = useT();
  const log = useMiningStore((s) => s.rewardLog);
  const clearRewardLog = useMiningStore((s) => s.clearRewardLog);
  const now = useTicker(1000);
  const { verified, counts } = summariseRewardLog(log);

  return (
    <section className="tx-list" aria-label={t('mining.transactions')}>
      {log.length > 0 && (
        <div className="tx-head">
          <div className="tx-chips">
            <span className="tx-chip tx-chip-ok">
              {counts.verified} {t('tx.verified')}
            </span>
            {counts.unconfirmed > 0 && (
              <span className="tx-chip tx-chip-warn" title={t('mining.unconfirmedHint')}>
                {counts.unconfirmed} {t('tx.unconfirmed')}
              </span>
            )}
            {counts.pending > 0 && (
              <span className="tx-chip">
                {counts.pending} {t('tx.pending')}
              </span>
            )}
            {counts.error > 0 && (
              <span className="tx-chip tx-chip-err">
                {counts.error} {t('tx.err')}
              </span>
            )}
          </div>
          <button type="button" className="link-button" onClick={clearRewardLog}>
            {t('tx.clear')}
          </button>
        </div>
      )}

      {verified.length === 0 ? (
        <div className="tx-empty">
          <div className="tx-empty-glyph" aria-hidden="true">
            ⛓
          </div>
          {counts.unconfirmed > 0 ? (
            <>
              <div className="tx-empty-title">{t('tx.tapsNotConfirmed')}</div>
              <div className="tx-empty-hint">{t('tx.nodeOverload')}</div>
            </>
          ) : log.length > 0 ? (
            <div className="tx-empty-title">{t('tx.waitingConfirmation')}</div>
          ) : (
            <>
              <div className="tx-empty-title">{t('tx.empty')}</div>
              <div className="tx-empty-hint">{t('tx.emptyHint')}</div>
            </>
          )}
        </div>
      ) : (
        <ul className="tx-rows">
          {verified.slice(0, SHOWN).map((entry) => (
            <li key={entry.id} className="tx-row">
              <span className="tx-time">{formatClock(entry.at)}</span>
              <span className="tx-taps">
                {String(entry.tapSum5m)} {t('tx.taps')}
              </span>
              <span className="tx-age">{formatAge(entry.at, now, t)}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
