import { useCallback, useMemo, useRef, useState } from 'react';
import { useAuthStore } from '../../account';
import { SoundEngine } from '../../base';
import { type TextFn, formatNumberIn, useLocale, useT } from '../../base/i18n';
import { getInRestartGap, getShouldAutoRestart, useMiningStore } from '../engine';
import { useHoursStore } from '../hours-store';
import { countdownStart, epochCountdown, formatEpochStart } from './epoch-time';
import { NetworkEpochCard } from './network-epoch-card';
import { fetchLockedTorq, fetchTapsToday, fetchUnlockedTorq } from './panel-requests';
import { keysLookBroken } from './reward-log-view';
import { useTapSettingsStore } from './tap-settings-store';
import { TapSpeedPicker } from './tap-speed-picker';
import { usePolled, useTicker } from './use-ticker';
import './mining-panel.css';

const BALANCE_POLL_MS = 60_000;
const RING_RADIUS = 92;
const RING_LENGTH = 2 * Math.PI * RING_RADIUS;

export interface MiningPanelProps {
  showTransactions: boolean;
  /** Without it there is no transactions toggle. */
  onToggleTransactions?: () => void;
  rewardCount: number;
}

function statusText(t: TextFn, status: string, restartPending: boolean): string {
  if (status === 'mining') return t('mining.status.mining');
  if (status === 'starting') return t('mining.status.starting');
  if (status === 'stopping') return t('mining.status.stopping');
  if (restartPending) return t('mining.status.restartSoon');
  if (status === 'error') return t('mining.status.error');
  return t('mining.status.idle');
}

export function MiningPanel({ showTransactions, onToggleTransactions, rewardCount }: MiningPanelProps) {
  const t = useT();
  const locale = useLocale();
  const status = useMiningStore((s) => s.status);
  const chainData = useMiningStore((s) => s.chainData);
  const totalTaps = useMiningStore((s) => s.totalTaps);
  const rewardLog = useMiningStore((s) => s.rewardLog);
  const startMining = useMiningStore((s) => s.startMining);
  const stopMining = useMiningStore((s) => s.stopMining);
  const earnedToday = useHoursStore((s) => s.earnedToday);
  const user = useAuthStore((s) => s.user);
  const reconfirmKeys = useAuthStore((s) => s.reconfirmKeys);
  const keysNotRegistered = useAuthStore((s) => s.keysNotRegistered);
  const tapsPerEpoch = useTapSettingsStore((s) => s.tapsPerEpoch);
  const setTapsPerEpoch = useTapSettingsStore((s) => s.setTapsPerEpoch);

  const now = useTicker(1000);
  const [pickerOpen, setPickerOpen] = useState(false);
  const pickerAnchor = useRef<HTMLSpanElement>(null);
  const [keptStart, setKeptStart] = useState<bigint | null>(null);

  const walletName = user?.walletName ?? '';
  const loadLocked = useMemo(() => (walletName ? () => fetchLockedTorq(walletName) : null), [walletName]);
  const loadUnlocked = useMemo(() => (walletName ? () => fetchUnlockedTorq(walletName) : null), [walletName]);
  const loadTapsToday = useMemo(() => (walletName ? () => fetchTapsToday(walletName) : null), [walletName]);
  const locked = usePolled(loadLocked, BALANCE_POLL_MS);
  const tapsToday = usePolled(loadTapsToday, BALANCE_POLL_MS);
  const unlocked = usePolled(loadUnlocked, BALANCE_POLL_MS);

  // Re-read on every one-second render: the engine's pacing state lives outside the store.
  const restartPending = getShouldAutoRestart() || getInRestartGap();
  const mining = status === 'mining';
  const starting = status === 'starting';
  const stopping = status === 'stopping';
  const active = mining || restartPending;
  const needsKeys = !!user && !user.isGuest && !user.miningKeys?.deep_link;
  const broken = keysNotRegistered || keysLookBroken(user, chainData, rewardLog, now);

  const start = countdownStart(chainData);
  const countdown = epochCountdown(start, now, mining);
  // Adjusted while rendering: in an effect it would cost a second render pass each time.
  if (mining && start !== null && start !== keptStart) setKeptStart(start);

  const onPress = () => {
    if (!walletName) return;
    SoundEngine.play('uiClick');
    if (needsKeys) {
      reconfirmKeys();
      return;
    }
    if (active) {
      void stopMining();
      return;
    }
    if (status === 'idle' || status === 'stopped' || status === 'error') startMining(walletName);
  };

  const closePicker = useCallback(() => setPickerOpen(false), []);

  let centre;
  let label: string;
  if (active) {
    centre = (
      <>
        <span className="mine-glyph" aria-hidden="true">
          <svg viewBox="0 0 24 24" width="28" height="28">
            <rect x="6" y="4.5" width="4" height="15" rx="1.4" fill="currentColor" />
            <rect x="14" y="4.5" width="4" height="15" rx="1.4" fill="currentColor" />
          </svg>
        </span>
        <span className="mine-countdown">{countdown.text}</span>
        <span className="mine-caption">{t('mining.toNextEpoch')}</span>
      </>
    );
    label = mining ? t('mining.stop') : t('mining.autoRestartSoon');
  } else if (needsKeys) {
    centre = (
      <>
        <span className="mine-glyph" aria-hidden="true">
          <svg viewBox="0 0 24 24" width="30" height="30" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round">
            <circle cx="8" cy="15" r="4.5" />
            <path d="M11.2 11.8 20 3M16.5 6.5l2.5 2.5M14 9l2 2" />
          </svg>
        </span>
        <span className="mine-caption">{t('mining.needKeysHint')}</span>
      </>
    );
    label = t('mining.needKeys');
  } else {
    centre = (
      <>
        <span className="mine-glyph mine-glyph-play" aria-hidden="true">
          <svg viewBox="0 0 24 24" width="36" height="36">
            <defs>
              <linearGradient id="mine-play-grad" x1="0" y1="0" x2="1" y2="1">
                <stop offset="0%" stopColor="#ffd66b" />
                <stop offset="100%" stopColor="#ff8a3d" />
              </linearGradient>
            </defs>
            <path d="M7.5 4.8c0-1 1.1-1.6 1.9-1.1l10.2 6.9c.8.5.8 1.7 0 2.2L9.4 19.7c-.8.5-1.9-.1-1.9-1.1z" fill="url(#mine-play-grad)" />
          </svg>
        </span>
        <span className="mine-caption">{t('mining.epochLength')}</span>
      </>
    );
    label = starting ? t('mining.starting') : t('mining.start');
  }

  const ringOffset = RING_LENGTH * (1 - (mining ? countdown.progress : 0));

  return (
    <section className="mining-panel" aria-label={t('mining.panel')}>
      <div className={`mine-state mine-state-${active ? 'active' : status}`}>
        <span className="mine-state-dot" aria-hidden="true" />
        {statusText(t, status, restartPending)}
      </div>

      <div className={`mine-ring${mining ? ' is-mining' : ''}`}>
        <svg className="mine-ring-svg" viewBox="0 0 200 200" aria-hidden="true">
          <defs>
            <linearGradient id="mine-ring-grad" x1="0" y1="0" x2="1" y2="1">
              <stop offset="0%" stopColor="#ffd66b" />
              <stop offset="100%" stopColor="#ff8a3d" />
            </linearGradient>
          </defs>
          <circle className="mine-ring-track" cx="100" cy="100" r={RING_RADIUS} />
          <circle
            className="mine-ring-fill"
            cx="100"
            cy="100"
            r={RING_RADIUS}
            strokeDasharray={RING_LENGTH}
            strokeDashoffset={ringOffset}
          />
        </svg>
        <button
          type="button"
          className={`mine-button${mining ? ' is-mining' : ''}${starting || stopping ? ' is-busy' : ''}`}
          aria-label={mining ? t('mining.stop') : t('mining.start')}
          aria-disabled={!walletName}
          onClick={onPress}
        >
          {centre}
        </button>
      </div>
      <div className="mine-label">{label}</div>

      {broken && (
        <div className="keys-banner" role="alert">
          <span aria-hidden="true">⚠️</span>
          <span className="keys-banner-text">{t('mining.keysBrokenBanner')}</span>
          <button
            type="button"
            className="link-button keys-banner-cta"
            onClick={() => {
              SoundEngine.play('uiClick');
              reconfirmKeys();
            }}
          >
            {t('mining.keysBrokenCTA')} →
          </button>
        </div>
      )}

      <div className="tiles">
        <div className="tile">
          <div className="tile-label">{t('mining.tapsToday')}</div>
          <div className={`tile-value${active ? '' : ' is-dim'}`}>{tapsToday === null ? '—' : formatNumberIn(locale, tapsToday)}</div>
        </div>
        <div className="tile">
          <div className="tile-label">{t('mining.hoursToday')}</div>
          <div className="tile-value">
            {formatNumberIn(locale, earnedToday, { minimumFractionDigits: 1, maximumFractionDigits: 1 })}
            {t('mining.hoursUnit')}
          </div>
        </div>
        <div className="tile">
          <div className="tile-label">{t('mining.lockedTorq')}</div>
          <div className="tile-value">{locked === null ? '—' : formatNumberIn(locale, locked, { maximumFractionDigits: 4 })}</div>
        </div>
        <div className="tile">
          <div className="tile-label">{t('mining.unlockedTorq')}</div>
          <div className="tile-value">{unlocked === null ? '—' : formatNumberIn(locale, unlocked, { maximumFractionDigits: 4 })}</div>
        </div>
      </div>

      <div className="rows">
        <div className="row">
          <span className="row-label">{t('mining.tapSpeed')}</span>
          <span className="row-value picker-anchor" ref={pickerAnchor}>
            <button
              type="button"
              className="chip-button"
              aria-haspopup="listbox"
              aria-expanded={pickerOpen}
              onClick={() => setPickerOpen((open) => !open)}
            >
              {tapsPerEpoch} ▾
            </button>
            {pickerOpen && (
              <TapSpeedPicker
                value={tapsPerEpoch}
                onClose={closePicker}
                anchor={pickerAnchor}
                onPick={(value) => {
                  setTapsPerEpoch(value);
                  setPickerOpen(false);
                }}
              />
            )}
          </span>
        </div>
        <div className="row">
          <span className="row-label">{t('mining.tapsSent')}</span>
          <span className="row-value">
            {formatNumberIn(locale, totalTaps)} <span className="row-unit">{t('mining.fromThisDevice')}</span>
          </span>
        </div>
        <div className="row">
          <span className="row-label">{t('mining.started')}</span>
          <span className="row-value">{keptStart === null ? '—' : formatEpochStart(keptStart, locale)}</span>
        </div>
      </div>

      <NetworkEpochCard />

      {onToggleTransactions && (
        <button type="button" className="tx-toggle" aria-expanded={showTransactions} onClick={onToggleTransactions}>
          <span>{t('mining.transactions')}</span>
          {rewardCount > 0 && <span className="tx-badge">{rewardCount}</span>}
          <span className="tx-toggle-arrow">{showTransactions ? '▾' : '▴'}</span>
        </button>
      )}
    </section>
  );
}
