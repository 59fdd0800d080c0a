import { useEffect, useState } from 'react';
import { useAuthStore } from '../../account';
import { APP_VERSION, safeGetItem, safeSetItem } from '../../base';
import { MiningPanel, TransactionsList, useHoursStore, useMiningStore } from '../../mining';
import { SoundEngine } from '../../base';
import { BrandMark } from '../../base/brand-mark';
import { useT } from '../../base/i18n';
import { Backdrop } from './backdrop';
import { HoursChip } from './hours-chip';
import { MusicToggleSlot } from './slots';

export const LS_TX_OPEN = 'tq-tx-open';

const readTxOpen = (): boolean => safeGetItem(LS_TX_OPEN) === '1';

export interface HomeViewProps {
  onOpenSkins(): void;
  onOpenSettings(): void;
}

export function HomeView({ onOpenSkins, onOpenSettings }: HomeViewProps) {
  const t = useT();
  const user = useAuthStore((s) => s.user);
  const logout = useAuthStore((s) => s.logout);
  const rewardCount = useMiningStore((s) => s.rewardLog.length);
  const [txOpen, setTxOpen] = useState(readTxOpen);
  const walletName = user?.walletName ?? '';
  const minerAddress = user?.minerAddress ?? '';
  const isGuest = user?.isGuest === true;

  useEffect(() => {
    if (walletName && !isGuest) useMiningStore.getState().fetchChainData().catch(() => {});
    if (walletName) useHoursStore.getState().fetchBalance(walletName, minerAddress).catch(() => {});
  }, [walletName, minerAddress, isGuest]);

  const toggleTx = () => {
    setTxOpen((open) => {
      safeSetItem(LS_TX_OPEN, open ? '0' : '1');
      return !open;
    });
  };

  return (
    <section className="hub-view home-view">
      <Backdrop className="home-backdrop" />
      <HomeHeader onOpenSkins={onOpenSkins} onOpenSettings={onOpenSettings} onLogout={logout} />
      {isGuest ? (
        <div className="card guest-card">
          <h2 className="card-title">{t('hub.guestMode')}</h2>
          <p className="card-text">{t('hub.guestModeHint')}</p>
          <button type="button" className="btn btn-primary btn-block" onClick={logout}>
            {t('hub.guestConnectWallet')}
          </button>
        </div>
      ) : (
        <>
          <MiningPanel showTransactions={txOpen} onToggleTransactions={toggleTx} rewardCount={rewardCount} />
          {txOpen && <TransactionsList />}
        </>
      )}
    </section>
  );
}

function HomeHeader({ onOpenSkins, onOpenSettings, onLogout }: HomeViewProps & { onLogout(): void }) {
  const t = useT();
  const walletName = useAuthStore((s) => s.user?.walletName ?? '');
  const minerAddress = useAuthStore((s) => s.user?.minerAddress ?? '');

  useEffect(() => {
    if (walletName) useHoursStore.getState().fetchBalance(walletName, minerAddress).catch(() => {});
  }, [walletName, minerAddress]);

  return (
    <header className="home-head">
      <div className="home-brand">
        <BrandMark size={34} />
        <div className="home-brand-text">
          <span className="home-title">{t('hub.title')}</span>
          <span className="home-sub">
            {walletName && <span className="home-wallet">{walletName}</span>}
            <span className="home-version">v{APP_VERSION}</span>
          </span>
        </div>
        <button
          type="button"
          className="btn btn-small btn-ghost home-logout"
          onClick={() => {
            SoundEngine.play('uiClick');
            onLogout();
          }}
        >
          {t('dash.logout')}
        </button>
      </div>
      <div className="home-tools">
        <HoursChip />
        <span className="home-tools-gap" />
        <button type="button" className="icon-btn" title={t('hub.skinShop')} aria-label={t('hub.skinShop')} onClick={onOpenSkins}>
          <svg viewBox="0 0 24 24" width="20" height="20" aria-hidden="true">
            <path d="M12 3a9 9 0 1 0 0 18c1.1 0 1.6-.9 1.2-1.8-.5-1.1.2-2.2 1.4-2.2H17a4 4 0 0 0 4-4c0-5.5-4-10-9-10Z M7.5 11h.01M10 7h.01M15 7.5h.01" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </button>
        <button type="button" className="icon-btn" title={t('hub.settings')} aria-label={t('hub.settings')} onClick={onOpenSettings}>
          <GearGlyph />
        </button>
        <MusicToggleSlot />
      </div>
    </header>
  );
}

export function GearGlyph() {
  return (
    <svg viewBox="0 0 24 24" width="20" height="20" aria-hidden="true">
      <path
        d="M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6Zm7.4-3a7.4 7.4 0 0 0-.1-1.2l2-1.6-2-3.4-2.4 1a7 7 0 0 0-2-1.2L14.5 3h-5L9.1 5.6a7 7 0 0 0-2 1.2l-2.4-1-2 3.4 2 1.6a7.4 7.4 0 0 0 0 2.4l-2 1.6 2 3.4 2.4-1a7 7 0 0 0 2 1.2l.4 2.6h5l.4-2.6a7 7 0 0 0 2-1.2l2.4 1 2-3.4-2-1.6c.1-.4.1-.8.1-1.2Z"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.6"
        strokeLinejoin="round"
      />
    </svg>
  );
}
