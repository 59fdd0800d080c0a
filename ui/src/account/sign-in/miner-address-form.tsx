import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { SoundEngine } from '../../base';
import { useT } from '../../base/i18n';
import { useAuthStore } from '../auth-store';
import { isMinerAddress } from '../wallet-service';
import './sign-in.css';

const SAMPLE_ADDRESS = `0:${'3f9a'.repeat(16)}`;

/** Step "needs_miner_address": the name service gave no address, so the user pastes it. */
export function MinerAddressForm() {
  const t = useT();
  const walletName = useAuthStore((s) => s.user?.walletName ?? '');
  const error = useAuthStore((s) => s.error);
  const clearError = useAuthStore((s) => s.clearError);
  const setMinerAddress = useAuthStore((s) => s.setMinerAddress);
  const logout = useAuthStore((s) => s.logout);
  const walletNotFound = useAuthStore((s) => s.walletNotFound);
  const [value, setValue] = useState('');
  const [invalid, setInvalid] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const address = value.trim();
  const valid = isMinerAddress(address);

  useEffect(() => input.current?.focus(), []);

  const submit = (event: FormEvent | KeyboardEvent) => {
    event.preventDefault();
    if (!isMinerAddress(address)) {
      setInvalid(true);
      return;
    }
    SoundEngine.play('uiClick');
    setMinerAddress(address);
  };

  return (
    <main className="screen si-screen" data-screen="miner-address">
      {error ? (
        <div className="si-banner si-banner-danger" role="alert">
          <span>{error}</span>
          <button type="button" className="si-link" onClick={clearError}>
            Dismiss
          </button>
        </div>
      ) : null}

      <div className="si-head">
        <div className="card-glyph" aria-hidden="true">
          {/* Drawn, not an emoji: not every system font has the pick. */}
          <svg className="si-glyph-svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round">
            <path d="M4 7.5 12 3l8 4.5v9L12 21l-8-4.5z" />
            <path d="M4 7.5 12 12l8-4.5M12 12v9" />
          </svg>
        </div>
        <h1 className="title">{t('auth.minerContract')}</h1>
        <p className="subtitle">
          Wallet: <strong className="si-wallet">{walletName}</strong>
        </p>
      </div>

      <form className="card form" onSubmit={submit} noValidate>
        <div className="si-notice">
          <strong>{t(walletNotFound ? 'auth.walletNotFound' : 'auth.autoUnavailable')}</strong>
          <span>{t(walletNotFound ? 'auth.walletNotFoundDesc' : 'auth.autoUnavailableDesc')}</span>
          <span className="si-notice-dim">
            Find the miner contract address in BV Wallet and paste it here. The address starts with <code>0:</code> and
            contains 64 characters.
          </span>
        </div>
        <label className="field">
          <span className="field-label">{t('auth.minerAddressLabel')}</span>
          <input
            ref={input}
            className="input input-mono"
            name="minerAddress"
            value={value}
            onChange={(e) => {
              setValue(e.target.value);
              setInvalid(false);
            }}
            onKeyDown={(e) => {
              // With Continue disabled the browser would swallow Enter; answer it with the reason.
              if (e.key === 'Enter') submit(e);
            }}
            placeholder={SAMPLE_ADDRESS}
            autoComplete="off"
            autoCapitalize="none"
            spellCheck={false}
          />
          {valid ? <span className="si-valid">{t('auth.validAddress')}</span> : null}
          {invalid ? (
            <span className="si-invalid" role="alert">
              {t('auth.invalidAddress')}
            </span>
          ) : null}
        </label>
        <button type="submit" className="btn btn-primary btn-block" disabled={!valid}>
          {t('common.continue')}
        </button>
        <button
          type="button"
          className="btn btn-ghost btn-block"
          onClick={() => {
            SoundEngine.play('uiClick');
            logout();
          }}
        >
          ← {t('common.back')}
        </button>
      </form>
    </main>
  );
}
