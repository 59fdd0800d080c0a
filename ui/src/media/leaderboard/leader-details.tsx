import type { LeaderEntry } from '../../mining';
import { fill, useT } from '../../base/i18n';
import { useCopyFlash } from '../../base/use-copy-flash';
import { Dialog } from './dialog';
import { MEDALS, formatMetric, rankMark } from './leaderboard-format';

export function LeaderDetails({ entry, mine, onClose }: { entry: LeaderEntry; mine: boolean; onClose(): void }) {
  const t = useT();
  const [copied, copy] = useCopyFlash();

  const medal = MEDALS[entry.rank - 1];
  const tiles: Array<[string, string, string]> = [
    [t('leaders.metric.taps'), formatMetric('taps', entry.taps), t('leaders.tapsShort')],
    [t('leaders.metric.hours'), formatMetric('hours', entry.hoursTotal), t('leaders.hoursShort')],
    [t('leaders.metric.torq'), formatMetric('torq', entry.torqBalance), t('leaders.torqShort')],
    [t('leaders.metric.streak'), formatMetric('streak', entry.streak), t('leaders.daysShort')],
  ];

  return (
    <Dialog label={fill(t('leaders.detailsFor'), { name: entry.walletName })} onClose={onClose} className="leader-details">
      <div className="leader-details-rank">{rankMark(entry.rank)}</div>
      <h2 className="leader-details-name">{entry.walletName}</h2>
      {mine && <span className="leader-details-you">{t('leaders.you')}</span>}
      <p className="leader-details-line">
        {medal ? fill(t('leaders.rankOfMedal'), { medal, rank: entry.rank }) : fill(t('leaders.rankOf'), { rank: entry.rank })}
      </p>
      <div className="leader-details-tiles">
        {tiles.map(([label, value, unit]) => (
          <div key={label} className="stat-tile">
            <span className="stat-tile-label">{label}</span>
            <span className="stat-tile-value">
              {value}
              <small>{unit}</small>
            </span>
          </div>
        ))}
      </div>
      <div className="dialog-actions">
        <button type="button" className="btn" onClick={() => copy(entry.walletName)}>
          {copied ? t('leaders.copied') : t('leaders.copyWallet')}
        </button>
        <button type="button" className="btn btn-primary" onClick={onClose}>
          {t('leaders.close')}
        </button>
      </div>
    </Dialog>
  );
}
