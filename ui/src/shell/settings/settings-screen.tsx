import { useEffect, useState, type ReactNode } from 'react';
import { useAuthStore } from '../../account';
import { isAnalyticsOptedOut, setAnalyticsOptOut } from '../../base';
import { copyText } from '../../base/copy-text';
import { useUpdateInfo } from '../../desktop/update';
import { switchMusic, useMusicOn } from '../../media';
import { SoundEngine } from '../../base';
import { useHoursStore } from '../../mining';
import { formatFixedIn, useLocale, useLocaleStore, useT } from '../../base/i18n';
import { KeyTransferDialog, type KeyTransferMode } from './key-transfer/key-transfer-dialog';
import { useNotifySubscription, type NotifyState } from './notify-subscription';
import { TEXT_SCALES, useTextScaleStore, type TextScale } from './text-scale-store';
import './settings.css';

const click = () => SoundEngine.play('uiClick');
const SFX_ON_VOLUME = 0.7;
const COPIED_MS = 1500;

/** Long values as their first 8 and last 6 characters. */
export function shortenValue(value: string): string {
  return value.length > 16 ? `${value.slice(0, 8)}…${value.slice(-6)}` : value;
}

export function SettingsScreen() {
  const t = useT();
  const user = useAuthStore((s) => s.user);
  const [dialog, setDialog] = useState<KeyTransferMode | null>(null);

  useEffect(() => {
    if (!user?.walletName) return;
    useHoursStore
      .getState()
      .fetchBalance(user.walletName, user.minerAddress || undefined)
      .catch(() => {});
  }, [user?.walletName, user?.minerAddress]);

  return (
    <div className="settings-screen">
      <h2 className="settings-heading">{t('nav.settings')}</h2>
      <AccountSection />
      <AudioSection />
      <TextSizeSection />
      <LanguageSection />
      {user?.minerAddress ? <NotificationsSection wallet={user.walletName} /> : null}
      <PrivacySection />
      <Section title={t('settings.advanced')}>
        {user?.miningKeys?.deep_link ? (
          <ActionRow
            label={t('settings.reconfirmKeys')}
            onPress={() => {
              click();
              useAuthStore.getState().reconfirmKeys();
            }}
          />
        ) : null}
        <ActionRow
          label={t('settings.showKeysQr')}
          onPress={() => {
            click();
            setDialog('show');
          }}
        />
        <ActionRow
          label={t('settings.scanKeysQr')}
          onPress={() => {
            click();
            setDialog('scan');
          }}
        />
        <ActionRow label={t('dash.logout')} danger onPress={() => useAuthStore.getState().logout()} />
      </Section>
      {dialog ? <KeyTransferDialog mode={dialog} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="settings-section" aria-label={title}>
      <h3 className="settings-section-title">{title}</h3>
      <div className="settings-card">{children}</div>
    </section>
  );
}

function ActionRow({ label, onPress, danger }: { label: string; onPress: () => void; danger?: boolean }) {
  return (
    <button type="button" className={danger ? 'settings-row settings-action is-danger' : 'settings-row settings-action'} onClick={onPress}>
      <span>{label}</span>
      <span className="settings-chevron" aria-hidden="true">
        ›
      </span>
    </button>
  );
}

function CopyRow({ label, value }: { label: string; value: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <button
      type="button"
      className="settings-row"
      title={value}
      onClick={() => {
        copyText(value).then(
          () => setCopied(true),
          () => {},
        );
      }}
    >
      <span className="settings-label">{label}</span>
      <span className="settings-value is-mono">{copied ? '✓' : shortenValue(value)}</span>
    </button>
  );
}

function AccountSection() {
  const t = useT();
  const locale = useLocale();
  const user = useAuthStore((s) => s.user);
  const balance = useHoursStore((s) => s.balance);
  const totalEarned = useHoursStore((s) => s.totalEarned);
  return (
    <Section title={t('settings.account')}>
      {user?.walletName ? <CopyRow label={t('settings.wallet')} value={user.walletName} /> : null}
      {user?.minerAddress ? <CopyRow label={t('settings.miner')} value={user.minerAddress} /> : null}
      <div className="settings-row">
        <span className="settings-label">{t('settings.hours')}</span>
        <span className="settings-value">
          {formatFixedIn(locale, balance, 2)} {t('mining.hoursUnit')}
        </span>
      </div>
      <div className="settings-row">
        <span className="settings-label">{t('settings.totalEarned')}</span>
        <span className="settings-value">
          {formatFixedIn(locale, totalEarned, 2)} {t('mining.hoursUnit')}
        </span>
      </div>
    </Section>
  );
}

/** A labelled on/off row; every switch plays the click. */
function SwitchRow({ label, note, on, onToggle, title }: { label: string; note?: ReactNode; on: boolean; onToggle: () => void; title?: string }) {
  return (
    <div className={note ? 'settings-row is-tall' : 'settings-row'}>
      <div>
        <div className="settings-label">{label}</div>
        {note ? <p className="settings-note">{note}</p> : null}
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={label}
        title={title}
        className="settings-switch"
        onClick={() => {
          click();
          onToggle();
        }}
      >
        <span className="settings-switch-knob" />
      </button>
    </div>
  );
}

function AudioSection() {
  const t = useT();
  // The same switch as the header's: on while music sounds; switching on starts the current track.
  const music = useMusicOn();
  const [sfx, setSfx] = useState(() => SoundEngine.state.sfxVolume > 0);
  // Both follow changes made from the header, the player card or another screen.
  useEffect(() => SoundEngine.onSfxVolumeChange((v) => setSfx(v > 0)), []);
  return (
    <Section title={t('settings.audio')}>
      <SwitchRow label={t('settings.music')} on={music} onToggle={() => switchMusic(!music)} />
      <SwitchRow label={t('settings.sfx')} on={sfx} onToggle={() => SoundEngine.setSfxVolume(sfx ? 0 : SFX_ON_VOLUME)} />
    </Section>
  );
}

const SCALE_LABELS: Record<TextScale, { key: string; px: number }> = {
  normal: { key: 'settings.textNormal', px: 12 },
  big: { key: 'settings.textBig', px: 14 },
  huge: { key: 'settings.textHuge', px: 16 },
};

function TextSizeSection() {
  const t = useT();
  const scale = useTextScaleStore((s) => s.scale);
  return (
    <Section title={t('settings.textSize')}>
      <div className="settings-choices">
        {TEXT_SCALES.map((value) => (
          <button
            key={value}
            type="button"
            className={value === scale ? 'settings-choice is-on' : 'settings-choice'}
            aria-pressed={value === scale}
            style={{ fontSize: SCALE_LABELS[value].px }}
            onClick={() => {
              click();
              useTextScaleStore.getState().setScale(value);
            }}
          >
            {t(SCALE_LABELS[value].key)}
          </button>
        ))}
      </div>
    </Section>
  );
}

// Each language is named in its own words, whichever is chosen.
const LANGUAGES = [
  { code: 'en', label: 'settings.langEn' },
  { code: 'ru', label: 'settings.langRu' },
];

function LanguageSection() {
  const t = useT();
  const locale = useLocaleStore((s) => s.locale);
  return (
    <Section title={t('settings.language')}>
      <div className="settings-choices">
        {LANGUAGES.map(({ code, label }) => (
          <button
            key={code}
            type="button"
            className={code === locale ? 'settings-choice is-on' : 'settings-choice'}
            aria-pressed={code === locale}
            onClick={() => {
              click();
              useLocaleStore.getState().setLocale(code);
            }}
          >
            {t(label)}
          </button>
        ))}
      </div>
    </Section>
  );
}

function NotificationsSection({ wallet }: { wallet: string }) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const { state, error, subscribe } = useNotifySubscription(wallet);

  const buttonText: Record<NotifyState, string> = {
    idle: t('settings.openTg'),
    loading: t('settings.tgPreparing'),
    ready: t('settings.tgOpening'),
    pg_missing: t('settings.openTg'),
    error: t('settings.openTg'),
  };
  const message: Partial<Record<NotifyState, string>> = {
    pg_missing: t('settings.tgPgMissing'),
    error: t('settings.tgFailed') + (error || t('settings.tgUnknown')),
    ready: t('settings.tgReady'),
  };

  return (
    <Section title={t('settings.notifications')}>
      <button type="button" className="settings-row" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="settings-label">Telegram</span>
        <span className={open ? 'settings-chevron is-open' : 'settings-chevron'} aria-hidden="true">
          ›
        </span>
      </button>
      {open ? (
        <div className="settings-fold">
          {t('settings.tgDesc')
            .split('\n')
            .map((line) => (
              <p key={line} className="settings-note">
                {line}
              </p>
            ))}
          <button type="button" className="btn btn-primary btn-block" disabled={state === 'loading'} onClick={() => void subscribe()}>
            {buttonText[state]}
          </button>
          {message[state] ? (
            <p className={state === 'error' ? 'settings-note is-error' : 'settings-note is-status'} role="status">
              {message[state]}
            </p>
          ) : null}
        </div>
      ) : null}
    </Section>
  );
}

function PrivacySection() {
  const t = useT();
  const [statsOn, setStatsOn] = useState(() => !isAnalyticsOptedOut());
  const { suppressed, setSuppressed } = useUpdateInfo();
  return (
    <Section title={t('settings.privacy')}>
      <SwitchRow
        label={t('settings.stats')}
        note={
          <>
            {t('settings.statsNote1')} <code>mining_started</code> {t('settings.statsNote2')} <code>game_opened</code>
            {t('settings.statsNote3')}
          </>
        }
        on={statsOn}
        title={statsOn ? t('settings.optOut') : t('settings.optIn')}
        onToggle={() => {
          try {
            setAnalyticsOptOut(statsOn);
          } catch {
            // the switch still shows the wish
          }
          setStatsOn(!statsOn);
        }}
      />
      <SwitchRow
        label={t('settings.updates')}
        note={t('settings.updatesNote')}
        on={!suppressed}
        title={suppressed ? t('settings.tapToEnable') : t('settings.tapToMute')}
        onToggle={() => setSuppressed(!suppressed)}
      />
    </Section>
  );
}
