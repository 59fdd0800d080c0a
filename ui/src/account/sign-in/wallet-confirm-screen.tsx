import { useEffect, useRef, useState } from 'react';
import { isMobile, openExternal } from '../../desktop';
import { SoundEngine } from '../../base';
import { useT } from '../../base/i18n';
import { useAuthStore } from '../auth-store';
import { WALLET_ANDROID_APK, WALLET_GOOGLE_PLAY } from '../../base/constants';
import { copyText } from '../../base/copy-text';
import { QrCode } from './qr-code';
import './sign-in.css';

const COPIED_MS = 2500;

function openOrNavigate(url: string): void {
  openExternal(url).catch(() => window.location.assign(url));
}

/** Step "awaiting_wallet_confirm": the signed link as a QR code, and the confirmation. */
export function WalletConfirmScreen() {
  const t = useT();
  const user = useAuthStore((s) => s.user);
  const loading = useAuthStore((s) => s.loading);
  const error = useAuthStore((s) => s.error);
  const isReconfirm = useAuthStore((s) => s.isReconfirm);
  const skipConfirmation = useAuthStore((s) => s.skipConfirmation);
  const cancelReconfirm = useAuthStore((s) => s.cancelReconfirm);
  const clearError = useAuthStore((s) => s.clearError);
  const [copied, setCopied] = useState(false);
  const [openFailed, setOpenFailed] = useState(false);
  const autoConfirmed = useRef(false);
  const mobile = isMobile();
  const link = user?.miningKeys?.deep_link ?? '';

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  useEffect(() => {
    // Coming back from the wallet app: confirm once on this screen, never again.
    const onVisible = () => {
      if (document.visibilityState !== 'visible' || autoConfirmed.current || !link) return;
      autoConfirmed.current = true;
      void skipConfirmation();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => document.removeEventListener('visibilitychange', onVisible);
  }, [link, skipConfirmation]);

  const copyLink = () => {
    SoundEngine.play('uiClick');
    copyText(link).then(
      () => setCopied(true),
      (err: unknown) => console.error('[KeySetup] copy failed', err),
    );
  };

  const openInBrowser = () => {
    SoundEngine.play('uiClick');
    setOpenFailed(false);
    openExternal(link).catch((err: unknown) => {
      console.error('[KeySetup] openExternal failed', err);
      setOpenFailed(true);
    });
  };

  return (
    <main className="screen si-screen" data-screen="wallet-confirm">
      {isReconfirm ? (
        <button type="button" className="si-back" onClick={cancelReconfirm}>
          {t('auth.back')}
        </button>
      ) : null}

      <div className="si-head">
        <span className={`si-badge${isReconfirm ? ' si-badge-warn' : ''}`}>{isReconfirm ? t('auth.reconfirmBadge') : t('auth.step2')}</span>
        <h1 className="title">{t('auth.confirmInWallet')}</h1>
        <p className="subtitle">{mobile ? t('auth.tapToOpen') : t('auth.scanQR')}</p>
      </div>

      <div className="card si-card">
        {!mobile && link ? (
          <>
            <div className="si-qr-tile">
              <QrCode text={link} label={t('auth.scanQR')} />
            </div>
            <div className="si-row">
              <button type="button" className="btn si-small" onClick={copyLink} data-action="copy-link">
                {copied ? t('auth.linkCopied') : t('auth.copyLink')}
              </button>
              <button type="button" className="btn si-small" onClick={openInBrowser} data-action="open-link">
                {t('auth.openInBrowser')}
              </button>
            </div>
            {openFailed ? (
              <p className="si-hint si-open-failed" role="alert">
                {t('auth.openFailed')}
              </p>
            ) : null}
          </>
        ) : null}
        {mobile && link ? (
          <button type="button" className="btn btn-block" onClick={() => openOrNavigate(link)}>
            {t('auth.openWallet')}
          </button>
        ) : null}

        <p className="si-hint">{t('auth.alreadyConfirmedHint')}</p>
        <button
          type="button"
          className="btn btn-primary btn-block"
          disabled={loading}
          onClick={() => {
            SoundEngine.play('uiClick');
            void skipConfirmation();
          }}
        >
          {loading ? (
            <>
              <span className="spinner spinner-sm" aria-hidden="true" />
              {t('auth.waitingConfirm')}
            </>
          ) : (
            t('auth.confirmedInWallet')
          )}
        </button>

        {error ? (
          <div className="si-banner si-banner-danger" role="alert">
            <span>{error}</span>
            <button type="button" className="si-link" onClick={clearError}>
              {t('common.retry')}
            </button>
          </div>
        ) : null}
      </div>

      <details className="si-details">
        <summary>{t('auth.troubleshooting')}</summary>
        <div className="si-details-body">
          <p className="si-warn">{t('auth.existingKeysWarning')}</p>
          <p>
            {t('auth.queueFull1')} <em>&quot;Message queue is full&quot;</em> {t('auth.queueFull2')} <em>&quot;Send message failed&quot;</em>
            {t('auth.queueFull3')} <strong>{t('auth.confirmedInWallet')}</strong> {t('auth.queueFull4')}
          </p>
          {!mobile ? (
            <>
              <p className="si-list-title">{t('auth.preQrChecklist.title')}</p>
              <ul className="si-list">
                <li>{t('auth.preQrChecklist.1')}</li>
                <li>{t('auth.preQrChecklist.2')}</li>
                <li>{t('auth.preQrChecklist.3')}</li>
              </ul>
              <p className="si-dim">{t('auth.qrHint')}</p>
            </>
          ) : null}
          <p className="si-dim">{t('auth.crossPlatformWarning')}</p>
        </div>
      </details>

      {mobile ? (
        <details className="si-details">
          <summary>{t('auth.noWallet')}</summary>
          <div className="si-row si-details-body">
            <button type="button" className="btn si-small" onClick={() => openOrNavigate(WALLET_GOOGLE_PLAY)}>
              Google Play
            </button>
            <button type="button" className="btn si-small" onClick={() => openOrNavigate(WALLET_ANDROID_APK)}>
              {t('auth.apkDirect')}
            </button>
          </div>
        </details>
      ) : null}
    </main>
  );
}
