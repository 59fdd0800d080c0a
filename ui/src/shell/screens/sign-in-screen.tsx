import { useState } from 'react';
import { MAINNET_ENDPOINT, getLastWalletName, trackEvent, useAuthStore } from '../../account';
import { SoundEngine } from '../../media';
import { BrandMark } from '../brand-mark';
import { useLocaleStore, useT } from '../i18n';

function hostName(address: string): string {
  try {
    return new URL(address).hostname;
  } catch {
    return address;
  }
}

/** Wallet-name form. Key generation and wallet binding come later; play-only already works. */
export function SignInScreen() {
  const t = useT();
  const locale = useLocaleStore((s) => s.locale);
  const setLocale = useLocaleStore((s) => s.setLocale);
  const startPlayOnlySession = useAuthStore((s) => s.startPlayOnlySession);
  const [name, setName] = useState(() => getLastWalletName() ?? '');
  const trimmed = name.trim().toLowerCase();

  const pickLocale = (code: string) => {
    SoundEngine.play('uiClick');
    setLocale(code);
  };

  return (
    <main className="screen sign-in" data-screen="sign-in">
      <div className="lang-switch" role="group" aria-label="Language">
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

      <form className="card form" onSubmit={(e) => e.preventDefault()}>
        <label className="field">
          <span className="field-label">{t('auth.walletLabel')}</span>
          <input
            className="input"
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder={t('auth.walletPlaceholder')}
            autoComplete="off"
            autoCapitalize="none"
            spellCheck={false}
          />
          <span className="field-hint">{t('auth.walletHint')}</span>
        </label>
        <button type="submit" className="btn btn-primary btn-block" disabled>
          {t('auth.startMining')}
        </button>
        <button
          type="button"
          className="btn btn-block"
          disabled={!trimmed}
          onClick={() => {
            SoundEngine.play('uiClick');
            trackEvent('settings_changed', { setting: 'play_only_chosen', value: 'yes', from: 'wallet_connect' });
            startPlayOnlySession(trimmed);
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
