import { useState } from 'react';
import { useT, type TextFn } from '../../base/i18n';
import type { Platform } from '../platform';
import { updateChecker, type InstallProgress, type UpdateChecker } from './update-checker';
import { useUpdateInfo, type UpdateInfo } from './use-update-info';
import { splitReleaseNotes } from './versions';
import './update-prompt.css';

const MAX_NOTE_LINES = 4;

const SUBLINE_KEY: Record<Platform, string> = {
  web: 'update.sublineWeb',
  deskapp: 'update.sublineDeskapp',
  apk: 'update.sublineApk',
};
const PLATFORM_KEY: Record<Platform, string> = {
  web: 'update.platformWeb',
  deskapp: 'update.platformDeskapp',
  apk: 'update.platformApk',
};

function withCurrent(text: string, current: string): string {
  return text.replace('{current}', current);
}

function progressText(t: TextFn, install: InstallProgress): string {
  if (install.phase === 'installing') return t('update.installing');
  if (install.phase === 'restarting') return t('update.restarting');
  const percent = install.total ? Math.min(100, Math.floor((install.received / install.total) * 100)) : null;
  return percent === null ? t('update.downloading').replace(' {percent}%', '') : t('update.downloading').replace('{percent}', String(percent));
}

/** The platform label: the desktop host's own system. */
function platformKey(info: UpdateInfo): string {
  return info.platform === 'deskapp' && info.system === 'linux' ? 'update.platformLinux' : PLATFORM_KEY[info.platform];
}

/** The main button, the install's progress while the host installs, or why it refused the release. */
function UpdateAction({ info, t }: { info: UpdateInfo; t: TextFn }) {
  const [busy, setBusy] = useState(false);
  const label = t(info.platform === 'web' ? 'update.ctaWeb' : 'update.ctaDownload');
  if (info.refused) {
    return (
      <p className="update-text update-refused" role="alert">
        {t('update.refused')}
      </p>
    );
  }
  if (info.install) {
    const { received, total } = info.install;
    return (
      <div className="update-progress" role="progressbar" aria-valuemin={0} aria-valuemax={total ?? undefined}
        aria-valuenow={total ? received : undefined} aria-valuetext={progressText(t, info.install)}>
        <div className="update-progress-bar">
          <span style={{ width: total ? `${Math.min(100, (received / total) * 100)}%` : '100%' }}
            className={total ? undefined : 'indeterminate'} />
        </div>
        <p className="update-subline">{progressText(t, info.install)}</p>
      </div>
    );
  }
  const apply = () => {
    setBusy(true);
    void info.applyUpdate().finally(() => setBusy(false));
  };
  return (
    <>
      <button type="button" className="btn btn-primary update-cta" disabled={busy} onClick={apply}>
        {label}
      </button>
      <p className="update-subline">{t(SUBLINE_KEY[info.platform])}</p>
    </>
  );
}

/** Above every root screen: a blocking dialog when this version is unsupported, else a dismissible banner. */
export function UpdatePrompt({ checker = updateChecker }: { checker?: UpdateChecker }) {
  const t = useT();
  const info = useUpdateInfo(checker);
  const { available, latest, forced, dismissed, suppressed, current, platform } = info;
  if (!available || latest === null || (!forced && (dismissed || suppressed))) return null;
  const notes = splitReleaseNotes(info.notes);

  if (forced) {
    return (
      <div className="update-overlay">
        <div className="update-card update-dialog" role="alertdialog" aria-modal="true" aria-label="Update required">
          <span className="update-badge update-badge-required">{t('update.requiredBadge')}</span>
          <h2 className="update-version">v{latest}</h2>
          <p className="update-text">
            {withCurrent(t('update.unsupported'), current)}
            {info.notes.trim() && (
              <>
                <br />
                <span className="update-notes-block">{info.notes.trim()}</span>
              </>
            )}
          </p>
          <UpdateAction info={info} t={t} />
        </div>
      </div>
    );
  }

  const installerReady = info.installerOpened && (platform === 'deskapp' || platform === 'apk');
  return (
    <div className="update-banner-wrap">
      <div className="update-card update-banner" role="status" aria-label={`Update v${latest} available`}>
        <button type="button" className="update-dismiss" aria-label={t('update.dismiss')} onClick={info.dismiss}>
          ×
        </button>
        <span className="update-badge">{t('update.badge')}</span>
        <h2 className="update-version">v{latest}</h2>
        <p className="update-platform">
          <span className="update-platform-label">{t(platformKey(info))}</span>
          <span>{withCurrent(t('update.outdatedSubline'), current)}</span>
        </p>
        {notes.length > 0 && (
          <div className="update-notes">
            <p className="update-notes-header">{t('update.notesHeader')}</p>
            <ul>
              {notes.slice(0, MAX_NOTE_LINES).map((line, i) => (
                <li key={i}>{line}</li>
              ))}
            </ul>
          </div>
        )}
        {installerReady && platform === 'deskapp' && info.system === 'linux' ? (
          // No installer runs on Linux: the archive went to the browser, and quitting would not help.
          <p className="update-text">{t('update.archiveOpened')}</p>
        ) : installerReady ? (
          <>
            <p className="update-text">{t('update.installerReady')}</p>
            <button type="button" className="btn btn-primary update-cta" onClick={() => void info.quitForInstall()}>
              {t('update.quitAndInstall')}
            </button>
            <p className="update-subline">{t(SUBLINE_KEY[platform])}</p>
          </>
        ) : (
          <UpdateAction info={info} t={t} />
        )}
      </div>
    </div>
  );
}
