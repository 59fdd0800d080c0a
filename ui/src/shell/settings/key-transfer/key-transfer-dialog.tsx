import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useAuthStore } from '../../../account';
import { QrCode } from '../../../account/sign-in';
import { fill, t as currentText, useT } from '../../../base/i18n';
import { useCopyFlash } from '../../../base/use-copy-flash';
import { listenWindowHidden } from '../../../desktop';
import { openCamera, scanFrames, type CameraScan } from './camera-scanner';
import { loadQrDecoder } from './qr-decoder';
import {
  TRANSFER_TTL_S,
  checkTransferText,
  encodeTransferText,
  manualKeysJson,
  transferFailureMessage,
  type TransferKeys,
  type TransferCheck,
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

/**
 * The code's creation time and the seconds it has left, from the wall clock: a count of ticks falls
 * behind after sleep or throttling, and the code on screen would be expired while the text says valid.
 */
function useTransferClock(): { ts: number; left: number } {
  const [clock, setClock] = useState(() => ({ ts: nowSeconds(), now: nowSeconds() }));
  useEffect(() => {
    const tick = () =>
      setClock((c) => {
        const now = nowSeconds();
        // Renewed once the code has lived its 60 s (or the clock went back).
        return now - c.ts >= TRANSFER_TTL_S || now < c.ts ? { ts: now, now } : { ts: c.ts, now };
      });
    const timer = setInterval(tick, 1000);
    document.addEventListener('visibilitychange', tick);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', tick);
    };
  }, []);
  return { ts: clock.ts, left: TRANSFER_TTL_S - (clock.now - clock.ts) };
}

function ShowKeys({ onClose }: { onClose: () => void }) {
  const keys = useTransferKeys();
  const clock = useTransferClock();
  const t = useT();
  const [copied, copy] = useCopyFlash();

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
  const code = encodeTransferText(keys, clock.ts);
  return (
    <>
      <h3 className="kt-title">{t('keys.showTitle')}</h3>
      <div className="kt-qr">
        <QrCode
          text={code}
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
      <div className="kt-actions">
        {/* For a desktop without a camera: the text goes over by paste. */}
        <button type="button" className="btn" onClick={() => copy(code)}>
          {copied ? t('keys.copied') : t('keys.copyCode')}
        </button>
        <button type="button" className="btn btn-ghost" onClick={onClose}>
          {t('keys.close')}
        </button>
      </div>
    </>
  );
}

type ScanView = 'camera' | 'paste' | 'switch' | 'importing' | 'done';
type Accepted = Extract<TransferCheck, { ok: true }>;

function ScanKeys({ onClose }: { onClose: () => void }) {
  const [view, setView] = useState<ScanView>('camera');
  const [error, setError] = useState('');
  const [pasted, setPasted] = useState('');
  const [pending, setPending] = useState<Accepted | null>(null);
  // Bumped when the window comes back: the camera, released while hidden, is opened again.
  const [cameraRun, setCameraRun] = useState(0);
  const t = useT();
  const videoRef = useRef<HTMLVideoElement>(null);
  const scanRef = useRef<CameraScan | null>(null);
  const onCloseRef = useRef(onClose);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
  });

  const runImport = useCallback(
    async (keys: Accepted) => {
      setView('importing');
      const auth = useAuthStore.getState();
      const imported = await auth.setManualKeys(manualKeysJson(keys));
      if (!imported) {
        const reason = useAuthStore.getState().error ?? 'unknown';
        setError(t('keys.importFailed').replace('{reason}', reason));
        setView('paste');
        return;
      }
      setView('done');
      setTimeout(() => onCloseRef.current(), CLOSE_AFTER_IMPORT_MS);
    },
    [t],
  );

  const importText = useCallback(
    (text: string) => {
      const result = checkTransferText(text, nowSeconds());
      if (!result.ok) {
        setError(transferFailureMessage(result.reason));
        return;
      }
      const current = useAuthStore.getState().user;
      // Another wallet's keys under this wallet's name would mix two accounts: ask before switching.
      if (current && !current.isGuest && current.walletName !== result.walletName) {
        scanRef.current?.stop();
        scanRef.current = null;
        setPending(result);
        setView('switch');
        return;
      }
      void runImport(result);
    },
    [runImport],
  );

  useEffect(() => {
    // A hidden window (closed to the tray) must not keep the camera on.
    const release = () => {
      scanRef.current?.stop();
      scanRef.current = null;
    };
    const onVisibility = () => {
      if (document.hidden) release();
      else setCameraRun((n) => n + 1);
    };
    document.addEventListener('visibilitychange', onVisibility);
    let unlisten: (() => void) | null = null;
    let gone = false;
    void listenWindowHidden(release).then((u) => {
      if (gone) u();
      else unlisten = u;
    });
    return () => {
      gone = true;
      document.removeEventListener('visibilitychange', onVisibility);
      unlisten?.();
    };
  }, []);

  useEffect(() => {
    let cancelled = false;
    if (view !== 'camera' || document.hidden) return;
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
    // The view is read once per run: leaving the camera view ends the scan through `cancelled`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [importText, cameraRun]);

  if (view === 'switch' && pending) {
    const current = useAuthStore.getState().user?.walletName ?? '';
    const fill = (text: string) => text.replaceAll('{code}', pending.walletName).replaceAll('{current}', current);
    return (
      <>
        <h3 className="kt-title">{t('keys.switchTitle')}</h3>
        <p className="kt-text">{fill(t('keys.switchBody'))}</p>
        <div className="kt-actions">
          <button type="button" className="btn btn-ghost" onClick={onClose}>
            {t('keys.cancel')}
          </button>
          <button type="button" className="btn btn-primary" onClick={() => void runImport(pending)}>
            {fill(t('keys.switch'))}
          </button>
        </div>
      </>
    );
  }

  if (view === 'importing') {
    return <p className="kt-text">{t('keys.importing')}</p>;
  }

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
        <p className="kt-text">
          {t('keys.pasteText')}
        </p>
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
