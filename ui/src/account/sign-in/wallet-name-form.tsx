import { useState, type FormEvent } from 'react';
import { SoundEngine } from '../../base';
import { BrandMark } from '../../base/brand-mark';
import { useLocaleStore, useT } from '../../base/i18n';
import { trackEvent } from '../../base/analytics';
import { useAuthStore } from '../auth-store';
import { MAINNET_ENDPOINT } from '../../base/constants';
import { getLastWalletName } from '../local-keys';
import { canProtectSecrets } from '../secure-context';
import { walletNameProblem } from '../wallet-service';
import { SecureConnectionNotice } from './secure-connection-notice';
import './sign-in.css';

function hostName(address: string): string {
  try {
    return new URL(address).hostname;
  } catch {
    return address;
  }
}

/** Step "idle": the wallet name starts key generation, or a play-only session. */
export function WalletNameForm() {
  const t = useT();
  const locale = useLocaleStore((s) => s.locale);
  const setLocale = useLocaleStore((s) => s.setLocale);
  const loading = useAuthStore((s) => s.loading);
  const error = useAuthStore((s) => s.error);
  const clearError = useAuthStore((s) => s.clearError);
  const initiateAuth = useAuthStore((s) => s.initiateAuth);
  const startPlayOnlySession = useAuthStore((s) => s.startPlayOnlySession);
  const [name, setName] = useState(() => getLastWalletName() ?? '');
  const walletName = name.trim().toLowerCase();
  const disabled = loading || !walletName;
  const problem = walletNameProblem(walletName);

  const pickLocale = (code: string) => {
    SoundEngine.play('uiClick');
    setLocale(code);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (disabled || problem) return;
    SoundEngine.play('uiClick');
    // Not caught here: the store shows the failure and the global handler reports it.
    void initiateAuth(walletName);
  };

  return (
    <main className="screen sign-in" data-screen="sign-in">
      <div className="lang-switch" role="group" aria-label={t('auth.languageGroup')}>
        {(['ru', 'en'] as const).map((code) => (
          <button
            key={code}
            type="button"
            className={`lang-btn${locale === code ? ' is-active' : ''}`}
            aria-pressed={locale === code}
            onClick={() => pickLocale(code)}
          >
            {code.toUpperCase()}
          </button>
        ))}
      </div>

      <BrandMark size={76} />
      <div>
        <h1 className="title">{t('auth.title')}</h1>
        <p className="subtitle">{t('auth.subtitle')}</p>
      </div>

      <SecureConnectionNotice />
      <form className="card form" onSubmit={submit}>
        <label className="field">
          <span className="field-label">{t('auth.walletLabel')}</span>
          <input
            className="input"
            name="wallet"
            value={name}
            disabled={loading}
            onChange={(e) => {
              setName(e.target.value);
              if (error) clearError();
            }}
            placeholder={t('auth.walletPlaceholder')}
            autoComplete="off"
            autoCapitalize="none"
            spellCheck={false}
          />
          <span className="field-hint">{t('auth.walletHint')}</span>
        </label>
        {problem ? (
          <p className="si-error" role="alert" data-problem={problem}>
            {t(problem === 'address' ? 'auth.nameIsAddress' : 'auth.nameNotLatin1')}
          </p>
        ) : null}
        {error ? (
          <p className="si-error" role="alert">
            {error}
          </p>
        ) : null}
        <button type="submit" className="btn btn-primary btn-block" disabled={disabled || !!problem || !canProtectSecrets()}>
          {loading ? t('auth.connecting') : t('auth.startMining')}
        </button>
        <button
          type="button"
          className="btn btn-block"
          disabled={disabled}
          onClick={() => {
            SoundEngine.play('uiClick');
            trackEvent('settings_changed', { setting: 'play_only_chosen', value: 'yes', from: 'wallet_connect' });
            startPlayOnlySession(walletName);
          }}
        >
          {t('auth.playWithoutMining')}
        </button>
        <p className="field-hint center">{t('auth.playWithoutMiningHint')}</p>
      </form>

      <footer className="footer">
        <span>{t('auth.footer')}</span>
        <span className="footer-host">{hostName(MAINNET_ENDPOINT)}</span>
      </footer>
    </main>
  );
}
