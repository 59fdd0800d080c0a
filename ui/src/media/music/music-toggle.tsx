import { useEffect, useRef } from 'react';
import { useGameLibraryStore } from '../../games';
import { SoundEngine } from '../../base/sound-engine';
import { useT } from '../../base/i18n';
import { BUILT_IN_PACK } from './music-files';
import { SpeakerIcon } from './music-icons';
import { type MusicActions, loadMusicActions, switchMusic, withMusicActions } from './music-loader';
import { useIsInstalled, useMusicOn } from './music-switch';
import './music.css';

const INSTALL_RECHECK_MS = 2000;

/** The built-in pack was just downloaded by one of the controls: start its first track. */
export function useStartWhenDownloaded(): void {
  const status = useGameLibraryStore((s) => (s.download?.gameId === BUILT_IN_PACK ? s.download.status : null));
  const previous = useRef(status);
  useEffect(() => {
    if (status === 'ready' && previous.current !== 'ready') {
      withMusicActions((music) => music.playTrack({ pack: BUILT_IN_PACK, track: music.BUILT_IN_TRACKS[0] }).catch(() => {}));
    }
    previous.current = status;
  }, [status]);
}

/** Header control: downloads the built-in pack first, then switches the music on and off. */
export function MusicToggle() {
  const t = useT();
  const installed = useIsInstalled(BUILT_IN_PACK);
  const download = useGameLibraryStore((s) => (s.download?.gameId === BUILT_IN_PACK ? s.download : null));
  const on = useMusicOn();
  useStartWhenDownloaded();

  useEffect(() => {
    // The pack may be installed or removed from the library view or another window.
    const recheck = () => useGameLibraryStore.getState().refreshInstalled();
    const timer = setInterval(recheck, INSTALL_RECHECK_MS);
    window.addEventListener('focus', recheck);
    document.addEventListener('visibilitychange', recheck);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', recheck);
      document.removeEventListener('visibilitychange', recheck);
    };
  }, []);

  useEffect(() => {
    if (!installed) return;
    // With the pack installed the player loads after the first screen, so that a press starts at once.
    let music: MusicActions | null = null;
    let live = true;
    loadMusicActions()
      .then((loaded) => {
        if (!live) return;
        music = loaded;
        music.musicPlayer.setNextTrackHandler(music.playNextAcrossPacks);
      })
      .catch(() => {});
    return () => {
      live = false;
      music?.musicPlayer.setNextTrackHandler(null);
    };
  }, [installed]);

  // Music from an artist pack may sound without the built-in pack: then this is its mute switch.
  if (!installed && !on) {
    const busy = download !== null && download.status !== 'error' && download.status !== 'ready';
    const label =
      download?.status === 'downloading' ? `${Math.round(download.progress * 100)}%` : download?.status === 'unpacking' ? '...' : '♪';
    return (
      <button
        type="button"
        className="music-toggle is-download"
        title={t('music.downloadMusic')}
        aria-label={t('music.downloadMusic')}
        disabled={busy}
        onClick={() => {
          SoundEngine.play('uiClick');
          const library = useGameLibraryStore.getState();
          const install = (entries = library.catalog) => {
            const entry = entries.find((e) => e.id === BUILT_IN_PACK);
            if (entry) void useGameLibraryStore.getState().installGame(entry);
          };
          if (library.catalog.length > 0) install();
          else
            library
              .fetchCatalog()
              .then(() => install(useGameLibraryStore.getState().catalog))
              .catch(() => {});
        }}
      >
        {label}
      </button>
    );
  }
  return (
    <button
      type="button"
      className={on ? 'music-toggle is-on' : 'music-toggle'}
      title={on ? t('music.mute') : t('music.unmute')}
      aria-label={on ? t('music.mute') : t('music.unmute')}
      aria-pressed={on}
      onClick={() => switchMusic(!on)}
    >
      <SpeakerIcon on={on} />
    </button>
  );
}
