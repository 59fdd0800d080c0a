import { useState } from 'react';
import { useAuthStore } from '../../account';
import { useT } from '../../base/i18n';
import { GamesTab } from './games-tab';
import { MiningTab } from './mining-tab';
import type { MetricId, PeriodId } from './leaderboard-format';
import { PayoutBanner } from './payout-banner';
import './leaderboard.css';

type Tab = 'mining' | 'games';

/** The `leaders` view: mining ranks and per-game champions. Its choices live only while it is shown. */
export function LeaderboardView() {
  const t = useT();
  const walletName = useAuthStore((s) => s.user?.walletName ?? '');
  const [tab, setTab] = useState<Tab>('mining');
  // Held here, not in the tab: a visit to Games keeps the Mining tab's choice.
  const [period, setPeriod] = useState<PeriodId>('all');
  const [metric, setMetric] = useState<MetricId>('taps');

  return (
    <section className="hub-view leaders-view">
      <header className="view-head">
        <h1 className="view-title">{t('leaders.title')}</h1>
        <span className="view-sub">{tab === 'mining' ? t('leaders.top50') : t('leaders.champions')}</span>
      </header>
      {walletName && <PayoutBanner walletName={walletName} />}
      <div className="leaders-tabs" role="tablist">
        <TabButton active={tab === 'mining'} onClick={() => setTab('mining')} title={t('leaders.tab.mining')} line={t('leaders.tab.miningLine')} />
        <TabButton active={tab === 'games'} onClick={() => setTab('games')} title={t('leaders.tab.games')} line={t('leaders.tab.gamesLine')} />
      </div>
      {tab === 'mining' ? (
        <MiningTab walletName={walletName} period={period} metric={metric} onPeriod={setPeriod} onMetric={setMetric} />
      ) : (
        <GamesTab walletName={walletName} />
      )}
    </section>
  );
}

function TabButton({ active, onClick, title, line }: { active: boolean; onClick(): void; title: string; line: string }) {
  return (
    <button type="button" role="tab" aria-selected={active} className={`leaders-tab${active ? ' is-active' : ''}`} onClick={onClick}>
      <strong>{title}</strong>
      <small>{line}</small>
    </button>
  );
}
