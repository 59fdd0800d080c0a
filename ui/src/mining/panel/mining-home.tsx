import { useState } from 'react';
import { useAuthStore } from '../../account';
import { SoundEngine } from '../../media';
import { BrandMark } from '../../shell/brand-mark';
import { useT } from '../../shell/i18n';
import { useMiningStore } from '../engine';
import { MiningPanel } from './mining-panel';
import { TransactionsList } from './transactions-list';
import './mining-panel.css';

/** The signed-in wallet's home: the mining panel and, on demand, the transactions list. */
export function MiningHome() {
  const t = useT();
  const [showTransactions, setShowTransactions] = useState(false);
  const rewardCount = useMiningStore((s) => s.rewardLog.length);
  const walletName = useAuthStore((s) => s.user?.walletName ?? '');
  const logout = useAuthStore((s) => s.logout);

  return (
    <main className="mining-home">
      <header className="mining-home-head">
        <BrandMark />
        <div className="mining-home-who">
          <span className="mining-home-title">{t('hub.title')}</span>
          <span className="mining-home-wallet">{walletName}</span>
        </div>
        <button
          type="button"
          className="btn btn-small"
          onClick={() => {
            SoundEngine.play('uiClick');
            logout();
          }}
        >
          {t('dash.logout')}
        </button>
      </header>
      <MiningPanel
        showTransactions={showTransactions}
        onToggleTransactions={() => setShowTransactions((open) => !open)}
        rewardCount={rewardCount}
      />
      {showTransactions && <TransactionsList />}
    </main>
  );
}
