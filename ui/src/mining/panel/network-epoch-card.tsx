import { openExternal } from '../../desktop';
import { SoundEngine } from '../../base';
import { fill, useT } from '../../base/i18n';
import { formatResetIn } from './epoch-time';
import { fetchNetworkEpoch } from './panel-requests';
import { usePolled, useTicker } from './use-ticker';

const EPOCH_POLL_MS = 15_000;

// Chat-bot page with the network's epoch details; a build setting.
const DETAILS_URL = String(import.meta.env.VITE_EPOCH_DETAILS_URL ?? '').trim() || 'https://t.me/brenvale_epoch_bot';

export function NetworkEpochCard() {
  const t = useT();
  const epoch = usePolled(fetchNetworkEpoch, EPOCH_POLL_MS);
  const now = useTicker(1000);
  if (!epoch) return null;
  const pct = Math.min(100, Math.max(0, epoch.progressPct));
  return (
    <section className="epoch-card" aria-label={t('mining.networkEpoch')}>
      <div className="epoch-card-head">
        <span className="epoch-card-globe" aria-hidden="true">
          🌐
        </span>
        <span className="epoch-card-title">{fill(t('mining.networkEpochNo'), { n: epoch.epochNo })}</span>
        <span className="epoch-card-dot">·</span>
        <span className="epoch-card-pct">{Math.round(pct)}%</span>
        <span className="epoch-card-reset">
          {t('mining.resetsIn')} <strong>{formatResetIn(epoch.etaResetAt, now, t)}</strong>
        </span>
      </div>
      <div className="epoch-card-bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(pct)}>
        <div className="epoch-card-fill" style={{ width: `${pct}%` }} />
      </div>
      <div className="epoch-card-links">
        <span className="epoch-card-credit">{t('mining.epochCredit')}</span>
        <button
          type="button"
          className="link-button"
          onClick={() => {
            SoundEngine.play('uiClick');
            openExternal(DETAILS_URL).catch((err: unknown) => console.warn('[MiningPanel] cannot open epoch details:', err));
          }}
        >
          {t('mining.epochDetails')}
        </button>
      </div>
    </section>
  );
}
