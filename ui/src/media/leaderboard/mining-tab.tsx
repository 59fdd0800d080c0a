import { useEffect, useRef, useState } from 'react';
import { apiService, type LeaderEntry, type LeadersResult } from '../../mining';
import { fill, t as currentText, useT } from '../../base/i18n';
import { LeaderDetails } from './leader-details';
import { METRICS, type MetricId, PERIODS, type PeriodId, entryValue, formatMetric, metricUnit, rankMark, secondLine } from './leaderboard-format';

interface MiningTabProps {
  walletName: string;
  period: PeriodId;
  metric: MetricId;
  onPeriod(period: PeriodId): void;
  onMetric(metric: MetricId): void;
}

export function MiningTab({ walletName, period, metric, onPeriod: setPeriod, onMetric: setMetric }: MiningTabProps) {
  const t = useT();
  const [reply, setReply] = useState<LeadersResult | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [details, setDetails] = useState<LeaderEntry | null>(null);
  const latest = useRef(0);

  useEffect(() => {
    const request = ++latest.current;
    setLoading(true);
    setError(null);
    apiService
      .fetchLeadersV2({ period, metric, limit: 50, wallet: walletName || undefined })
      .then((r) => {
        if (request === latest.current) setReply(r);
      })
      .catch((err: unknown) => {
        if (request === latest.current) setError(err instanceof Error && err.message ? err.message : currentText('leaders.failedLeaders'));
      })
      .finally(() => {
        if (request === latest.current) setLoading(false);
      });
    return () => {
      // A reply after the view closed or the inputs changed is not shown.
      latest.current += 1;
    };
  }, [period, metric, walletName]);

  const unit = t(metricUnit(metric));
  const entries = reply?.entries ?? [];

  return (
    <div className="leaders-mining">
      <div className="chips" role="group" aria-label={t('leaders.metricGroup')}>
        {METRICS.map((m) => (
          <button key={m.id} type="button" className={`chip${m.id === metric ? ' is-active' : ''}`} aria-pressed={m.id === metric} onClick={() => setMetric(m.id)}>
            {t(m.label)}
          </button>
        ))}
      </div>
      <div className="chips chips-quiet" role="group" aria-label={t('leaders.periodGroup')}>
        {PERIODS.map((p) => (
          <button key={p.id} type="button" className={`chip${p.id === period ? ' is-active' : ''}`} aria-pressed={p.id === period} onClick={() => setPeriod(p.id)}>
            {t(p.label)}
          </button>
        ))}
      </div>

      {walletName && (
        <div className="leaders-cards">
          <div className="card my-place">
            <span className="my-place-label">{t('leaders.myPlace')}</span>
            {loading || !reply ? (
              // The place belongs to the metric and period asked: the last one's is not shown meanwhile.
              <span className="my-place-none">…</span>
            ) : reply.myRank != null ? (
              <>
                <strong className="my-place-rank">#{reply.myRank}</strong>
                {reply.myValue != null && (
                  <span className="my-place-value">
                    {formatMetric(metric, reply.myValue)} {unit}
                  </span>
                )}
              </>
            ) : (
              <span className="my-place-none">{t('leaders.notInTop')}</span>
            )}
          </div>
          <RewardsCard />
        </div>
      )}

      {loading ? (
        <p className="leaders-note">{t('common.loading')}</p>
      ) : error ? (
        <p className="leaders-error">{error}</p>
      ) : entries.length === 0 ? (
        <p className="leaders-note">{t('leaders.empty')}</p>
      ) : (
        <ol className="leader-rows">
          {entries.map((entry) => {
            const mine = !!walletName && entry.walletName === walletName;
            return (
              <li key={`${entry.rank}-${entry.walletName}`}>
                <button type="button" className={`leader-row${mine ? ' is-mine' : ''}`} title={fill(t('leaders.viewDetails'), { name: entry.walletName })} onClick={() => setDetails(entry)}>
                  <span className="leader-rank">{rankMark(entry.rank)}</span>
                  <span className="leader-who">
                    <span className="leader-name">{entry.walletName}</span>
                    <small className="leader-more">{secondLine(entry, metric, t)}</small>
                  </span>
                  <span className="leader-value">
                    {formatMetric(metric, entryValue(entry, metric))} <small>{unit}</small>
                  </span>
                </button>
              </li>
            );
          })}
        </ol>
      )}
      {details && <LeaderDetails entry={details} mine={details.walletName === walletName} onClose={() => setDetails(null)} />}
    </div>
  );
}

function RewardsCard() {
  const t = useT();
  const [open, setOpen] = useState(false);
  return (
    <div className="card rewards-card">
      <button type="button" className="rewards-head" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <span aria-hidden="true">🏆</span>
        <span className="rewards-title">
          <strong>{t('leaders.rewards.title')}</strong>
          <small>{fill(t('leaders.rewards.summary'), { h: t('mining.hoursUnit') })}</small>
        </span>
        <span className="rewards-fold" aria-hidden="true">
          {open ? '▴' : '▾'}
        </span>
      </button>
      {open && (
        <div className="rewards-body">
          <p>{t('leaders.rewards.intro')}</p>
          <p>
            <strong>{t('leaders.rewards.weeklyTitle')}</strong>
            <br />
            {t('leaders.rewards.weeklyDesc')}
          </p>
          <p>
            <strong>{t('leaders.rewards.monthlyTitle')}</strong>
            <br />
            {t('leaders.rewards.monthlyDesc')}
          </p>
        </div>
      )}
    </div>
  );
}
