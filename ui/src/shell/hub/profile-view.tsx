import { useEffect, useState } from 'react';
import { useAuthStore } from '../../account';
import { getApiBase } from '../../base';
import { useFortuneCookieStore } from '../../media';
import { SoundEngine } from '../../base';
import { useHoursStore, useMiningStore } from '../../mining';
import { GearGlyph } from './home-view';
import { MusicCardSlot, SettingsScreenSlot, SkinsPanelSlot } from './slots';
import { useCountUp } from '../../base/use-count-up';

const thousands = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });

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
  const [settingsOpen, setSettingsOpen] = useState(initialSettingsOpen);
  const openSettings = () => {
    SoundEngine.play('uiClick');
    setSettingsOpen(true);
  };

  if (settingsOpen) {
    return (
      <section className="hub-view profile-view">
        <button type="button" className="btn btn-small btn-ghost back-btn" aria-label="Back to profile" onClick={() => setSettingsOpen(false)}>
          ← Back
        </button>
        <SettingsScreenSlot />
      </section>
    );
  }
  return <ProfileMain onOpenSettings={openSettings} />;
}

function ProfileMain({ onOpenSettings }: { onOpenSettings(): void }) {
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
  const bank = useCountUp(balance, 1100, balance < 100 ? 1 : 0);
  const lifetimeShown = useCountUp(lifetime, 900, lifetime < 100 ? 1 : 0);
  const tapsShown = useCountUp(serverTaps ?? storeTaps, 1100, 0);
  const todayShown = useCountUp(today, 700, today < 10 ? 2 : 0);

  return (
    <section className="hub-view profile-view">
      <header className="view-head">
        <h1 className="view-title">Profile</h1>
        <button type="button" className="icon-btn" aria-label="Settings" onClick={onOpenSettings}>
          <GearGlyph />
        </button>
      </header>

      <div className="card identity-card">
        <div className="identity-avatar" aria-hidden="true">
          {walletName ? walletName[0].toUpperCase() : '?'}
        </div>
        <div className="identity-who">
          <span className="identity-name">{walletName || 'guest'}</span>
          {cookieStreak > 0 && <span className="identity-streak">🔥 {cookieStreak}-day streak</span>}
        </div>
        <div className="identity-bank">
          <span className="identity-bank-label">Hour bank</span>
          <span className="identity-bank-value">
            {bank.toFixed(balance < 100 ? 1 : 0)}
            <small>h</small>
          </span>
          <span className="identity-bank-fuel">≈ {thousands.format(Math.round(balance * 60))} min fuel</span>
        </div>
      </div>

      <div className="stat-tiles">
        <StatTile label="Lifetime" value={lifetimeShown.toFixed(lifetime < 100 ? 1 : 0)} unit="h" />
        <StatTile label="Total taps" value={thousands.format(tapsShown)} />
        <StatTile label="Today" value={todayShown.toFixed(today < 10 ? 2 : 0)} unit="h" />
      </div>

      {cookieStreak > 0 && (
        <div className="card row-card">
          <span>🥠 Cookie Streak</span>
          <strong>
            {cookieStreak} {cookieStreak === 1 ? 'day' : 'days'}
          </strong>
        </div>
      )}

      <MusicCardSlot />
      <SkinsPanelSlot />

      <div className="profile-actions">
        <button type="button" className="btn" onClick={onOpenSettings}>
          <span aria-hidden="true">⚙</span> Settings
        </button>
        <button
          type="button"
          className="btn btn-ghost"
          onClick={() => {
            SoundEngine.play('uiClick');
            logout();
          }}
        >
          ↪ Logout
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
