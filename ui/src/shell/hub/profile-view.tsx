import { useEffect, useState } from 'react';
import { useAuthStore } from '../../account';
import { getApiBase } from '../../base';
import { useFortuneCookieStore } from '../../media';
import { SoundEngine } from '../../base';
import { useHoursStore, useMiningStore } from '../../mining';
import { GearGlyph } from './home-view';
import { MusicCardSlot, SettingsScreenSlot, SkinsPanelSlot } from './slots';
import { useCountUp } from '../../base/use-count-up';
import { fill, formatFixedIn, useLocale, useT } from '../../base/i18n';

/**
 * Reads the miner's all-time tap count the server keeps (`tapSum`); null when it has no answer.
 * `currentTaps` in the same reply is today's alone and would make "Total taps" shrink.
 */
async function fetchServerTaps(walletName: string): Promise<number | null> {
  const res = await fetch(`${getApiBase()}/miner/stats?wallet=${encodeURIComponent(walletName)}&days=1`);
  if (!res.ok) return null;
  const body = (await res.json()) as { tapSum?: unknown } | null;
  return typeof body?.tapSum === 'number' && Number.isFinite(body.tapSum) && body.tapSum >= 0 ? body.tapSum : null;
}

export function ProfileView({ initialSettingsOpen }: { initialSettingsOpen: boolean }) {
  const t = useT();
  const [settingsOpen, setSettingsOpen] = useState(initialSettingsOpen);
  const openSettings = () => {
    SoundEngine.play('uiClick');
    setSettingsOpen(true);
  };

  if (settingsOpen) {
    return (
      <section className="hub-view profile-view">
        <button type="button" className="btn btn-small btn-ghost back-btn" aria-label={t('profile.backLabel')} onClick={() => setSettingsOpen(false)}>
          {t('profile.back')}
        </button>
        <SettingsScreenSlot />
      </section>
    );
  }
  return <ProfileMain onOpenSettings={openSettings} />;
}

function ProfileMain({ onOpenSettings }: { onOpenSettings(): void }) {
  const t = useT();
  const locale = useLocale();
  const user = useAuthStore((s) => s.user);
  const logout = useAuthStore((s) => s.logout);
  const balance = useHoursStore((s) => s.balance);
  const totalEarned = useHoursStore((s) => s.totalEarned);
  const earnedToday = useHoursStore((s) => s.earnedToday);
  const storeTaps = useMiningStore((s) => s.totalTaps);
  const cookieStreak = useFortuneCookieStore((s) => s.lastStreak ?? 0);
  const [serverTaps, setServerTaps] = useState<number | null>(null);

  const walletName = user?.walletName ?? '';
  const minerAddress = user?.minerAddress ?? '';
  const isGuest = user?.isGuest === true;

  useEffect(() => {
    if (walletName) useHoursStore.getState().fetchBalance(walletName, minerAddress).catch(() => {});
    if (!walletName || isGuest) return;
    let gone = false;
    fetchServerTaps(walletName)
      .then((taps) => {
        if (!gone && taps !== null) setServerTaps(taps);
      })
      .catch(() => {});
    return () => {
      gone = true;
    };
  }, [walletName, minerAddress, isGuest]);

  const lifetime = Math.max(0, totalEarned);
  const today = Math.min(Math.max(0, earnedToday), lifetime);
  // One precision for both, so that today never reads more than the total it is part of.
  const earnedDecimals = lifetime < 10 ? 2 : lifetime < 100 ? 1 : 0;
  const bank = useCountUp(balance, 1100, balance < 100 ? 1 : 0);
  const lifetimeShown = useCountUp(lifetime, 900, earnedDecimals);
  const tapsShown = useCountUp(serverTaps ?? storeTaps, 1100, 0);
  const todayShown = useCountUp(today, 700, earnedDecimals);

  return (
    <section className="hub-view profile-view">
      <header className="view-head">
        <h1 className="view-title">{t('profile.title')}</h1>
        <button type="button" className="icon-btn" aria-label={t('profile.settings')} onClick={onOpenSettings}>
          <GearGlyph />
        </button>
      </header>

      <div className="card identity-card">
        <div className="identity-avatar" aria-hidden="true">
          {walletName ? walletName[0].toUpperCase() : '?'}
        </div>
        <div className="identity-who">
          <span className="identity-name">{walletName || t('profile.guest')}</span>
          {cookieStreak > 0 && <span className="identity-streak">{fill(t('profile.streak'), { n: cookieStreak })}</span>}
        </div>
        <div className="identity-bank">
          <span className="identity-bank-label">{t('profile.hourBank')}</span>
          <span className="identity-bank-value">
            {formatFixedIn(locale, bank, balance < 100 ? 1 : 0)}
            <small>{t('mining.hoursUnit')}</small>
          </span>
          <span className="identity-bank-fuel">{fill(t('profile.minFuel'), { n: formatFixedIn(locale, Math.round(balance * 60), 0) })}</span>
        </div>
      </div>

      <div className="stat-tiles">
        <StatTile label={t('profile.earnedTotal')} value={formatFixedIn(locale, lifetimeShown, earnedDecimals)} unit={t('mining.hoursUnit')} />
        {/* The network's all-time count when it answers, else what this device sent. */}
        <StatTile label={serverTaps !== null ? t('profile.totalTaps') : t('mining.tapsSent')} value={formatFixedIn(locale, tapsShown, 0)} />
        <StatTile label={t('profile.earnedToday')} value={formatFixedIn(locale, todayShown, earnedDecimals)} unit={t('mining.hoursUnit')} />
      </div>

      {cookieStreak > 0 && (
        <div className="card row-card">
          <span>{t('profile.cookieStreak')}</span>
          <strong>{fill(t(cookieStreak === 1 ? 'profile.day' : 'profile.days'), { n: cookieStreak })}</strong>
        </div>
      )}

      <MusicCardSlot />
      <SkinsPanelSlot />

      <div className="profile-actions">
        <button type="button" className="btn" onClick={onOpenSettings}>
          <span aria-hidden="true">⚙</span> {t('profile.settings')}
        </button>
        <button
          type="button"
          className="btn btn-ghost"
          onClick={() => {
            SoundEngine.play('uiClick');
            logout();
          }}
        >
          {t('profile.logout')}
        </button>
      </div>
    </section>
  );
}

function StatTile({ label, value, unit }: { label: string; value: string; unit?: string }) {
  return (
    <div className="stat-tile">
      <span className="stat-tile-label">{label}</span>
      <span className="stat-tile-value">
        {value}
        {unit && <small>{unit}</small>}
      </span>
    </div>
  );
}
