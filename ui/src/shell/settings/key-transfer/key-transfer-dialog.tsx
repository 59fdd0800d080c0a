import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useAuthStore } from '../../../account';
import { QrCode } from '../../../account/sign-in';
import { fill, t as currentText, useT } from '../../../base/i18n';
import { openCamera, scanFrames, type CameraScan } from './camera-scanner';
import { loadQrDecoder } from './qr-decoder';
import {
  TRANSFER_TTL_S,
  checkTransferText,
  encodeTransferText,
  manualKeysJson,
  transferFailureKey,
  type TransferKeys,
} from './transfer-text';

export type KeyTransferMode = 'show' | 'scan';

const nowSeconds = () => Math.floor(Date.now() / 1000);
const CLOSE_AFTER_IMPORT_MS = 800;

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** Moves mining keys between devices: shows them as a QR code, or reads one by camera or by paste. */
export function KeyTransferDialog({ mode, onClose }: { mode: KeyTransferMode; onClose: () => void }) {
  return (
    <div className="kt-backdrop" onClick={onClose}>
      <div className="kt-card" role="dialog" aria-modal="true" onClick={(e) => e.stopPropagation()}>
        {mode === 'show' ? <ShowKeys onClose={onClose} /> : <ScanKeys onClose={onClose} />}
      </div>
    </div>
  );
}

function useTransferKeys(): TransferKeys | null {
  const user = useAuthStore((s) => s.user);
  const keys = user?.miningKeys;
  if (!user || !keys?.public || !keys.secret || !user.minerAddress) return null;
  return {
    walletName: user.walletName,
    minerAddress: user.minerAddress,
    publicKey: keys.public,
    secretKey: keys.secret,
  };
}

function ShowKeys({ onClose }: { onClose: () => void }) {
  const t = useT();
  const keys = useTransferKeys();
  const [clock, setClock] = useState(() => ({ ts: nowSeconds(), left: TRANSFER_TTL_S }));

  useEffect(() => {
    const timer = setInterval(() => {
      // The code is renewed when the countdown wraps.
      setClock((c) => (c.left > 1 ? { ts: c.ts, left: c.left - 1 } : { ts: nowSeconds(), left: TRANSFER_TTL_S }));
    }, 1000);
    return () => clearInterval(timer);
  }, []);

  if (!keys) {
    return (
      <>
        <h3 className="kt-title">{t('keys.noneTitle')}</h3>
        <p className="kt-text">{t('keys.noneText')}</p>
        <button type="button" className="btn btn-primary kt-wide" onClick={onClose}>
          {t('keys.ok')}
        </button>
      </>
    );
  }
  return (
    <>
      <h3 className="kt-title">{t('keys.showTitle')}</h3>
      <div className="kt-qr">
        <QrCode
          text={encodeTransferText(keys, clock.ts)}
          size={216}
          level="M"
          dark="#050405"
          label={t('keys.qrLabel')}
          loading={<span className="kt-qr-loading">{t('keys.qrLoading')}</span>}
        />
      </div>
      <p className="kt-text">
        {t('keys.showHint')}
        <br />
        <span className="kt-countdown">{fill(t('keys.refresh'), { n: clock.left })}</span>
      </p>
      <button type="button" className="btn btn-ghost kt-wide" onClick={onClose}>
        {t('keys.close')}
      </button>
    </>
  );
}

type ScanView = 'camera' | 'paste' | 'done';

function ScanKeys({ onClose }: { onClose: () => void }) {
  const t = useT();
  const [view, setView] = useState<ScanView>('camera');
  const [error, setError] = useState('');
  const [pasted, setPasted] = useState('');
  const videoRef = useRef<HTMLVideoElement>(null);
  const scanRef = useRef<CameraScan | null>(null);
  const onCloseRef = useRef(onClose);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
  });

  const importText = useCallback((text: string) => {
    const result = checkTransferText(text, nowSeconds());
    if (!result.ok) {
      setError(currentText(transferFailureKey(result.reason)));
      return;
    }
    useAuthStore.getState().setManualKeys(manualKeysJson(result));
    setView('done');
    setTimeout(() => onCloseRef.current(), CLOSE_AFTER_IMPORT_MS);
  }, []);

  useEffect(() => {
    let cancelled = false;
    (async () => {
      let decode;
      try {
        decode = await loadQrDecoder();
      } catch {
        if (!cancelled) setView('paste');
        return;
      }
      let stream: MediaStream;
      try {
        stream = await openCamera();
      } catch (err) {
        if (cancelled) return;
        setError(fill(currentText('keys.cameraUnavailable'), { message: messageOf(err) }));
        setView('paste');
        return;
      }
      const video = videoRef.current;
      if (cancelled || !video) {
        for (const track of stream.getTracks()) track.stop();
        return;
      }
      scanRef.current = scanFrames(video, stream, decode, importText);
    })();
    return () => {
      cancelled = true;
      scanRef.current?.stop();
      scanRef.current = null;
    };
  }, [importText]);

  if (view === 'done') {
    return (
      <div className="kt-done">
        <div className="kt-done-mark" aria-hidden="true">
          ✅
        </div>
        <h3 className="kt-title">{t('keys.imported')}</h3>
      </div>
    );
  }

  if (view === 'paste') {
    return (
      <>
        <h3 className="kt-title">{t('keys.pasteTitle')}</h3>
        <p className="kt-text">{t('keys.pasteText')}</p>
        <textarea
          className="kt-paste"
          rows={4}
          placeholder="bren-keys:v1:…"
          value={pasted}
          onChange={(e) => setPasted(e.target.value)}
          spellCheck={false}
          autoCapitalize="off"
          autoCorrect="off"
        />
        {error && (
          <p className="kt-error" role="alert">
            {error}
          </p>
        )}
        <div className="kt-actions">
          <button type="button" className="btn btn-ghost" onClick={onClose}>
            {t('keys.cancel')}
          </button>
          <button
            type="button"
            className="btn btn-primary"
            disabled={pasted.trim() === ''}
            onClick={() => {
              setError('');
              importText(pasted.trim());
            }}
          >
            {t('keys.import')}
          </button>
        </div>
      </>
    );
  }

  return (
    <>
      <h3 className="kt-title">{t('keys.pointCamera')}</h3>
      <video ref={videoRef} className="kt-video" muted playsInline />
      {error && (
        <p className="kt-error" role="alert">
          {error}
        </p>
      )}
      <button type="button" className="btn btn-ghost kt-wide" onClick={onClose}>
        {t('keys.cancel')}
      </button>
    </>
  );
}
