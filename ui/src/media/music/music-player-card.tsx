import { useEffect, useState } from 'react';
import { useGameLibraryStore } from '../../games';
import { SoundEngine } from '../../base/sound-engine';
import { fill, t as currentText, useT } from '../../base/i18n';
import { BUILT_IN_PACK, listAudioFiles, readTrackTitles, type TrackTitle } from './music-files';
import { installedIds, playTrack, resumeMusic, useMusicView } from './music-hooks';
import { useIsInstalled } from './music-switch';
import { NextIcon, PauseIcon, PlayIcon, PreviousIcon, SpeakerIcon } from './music-icons';
import { DEFAULT_MUSIC_ARTIST } from './music-pack-cards';
import { musicPlayer } from './music-player';
import { buildPlaylist, stepIndex, type TrackRef } from './track-order';
import './music.css';

const withoutMp3 = (file: string) => file.replace(/\.mp3$/, '');

interface PackInfo {
  files: string[];
  titles: TrackTitle[] | null;
}

/** "Track 3" for the built-in pack; for an artist pack its manifest's title, found by position, then by file. */
export function trackTitle(ref: TrackRef, info: PackInfo | undefined): string {
  if (ref.pack === BUILT_IN_PACK) {
    const n = /^track-(\d+)/.exec(ref.track);
    return n ? fill(currentText('music.track'), { n: n[1] }) : withoutMp3(ref.track);
  }
  const titles = info?.titles;
  if (titles) {
    const byPosition = titles[info.files.indexOf(ref.track)]?.title;
    if (byPosition) return byPosition;
    const byName = titles.find((t) => t.filename === ref.track)?.title;
    if (byName) return byName;
  }
  return withoutMp3(ref.track);
}

function usePackInfo(playlist: TrackRef[]): Record<string, PackInfo> {
  const [info, setInfo] = useState<Record<string, PackInfo>>({});
  const packs = [...new Set(playlist.map((e) => e.pack))].filter((p) => p !== BUILT_IN_PACK).join(',');
  useEffect(() => {
    let live = true;
    Promise.all(
      packs
        .split(',')
        .filter(Boolean)
        .map(async (pack) => [pack, { files: await listAudioFiles(pack), titles: await readTrackTitles(pack) }] as const),
    )
      .then((entries) => live && setInfo(Object.fromEntries(entries)))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [packs]);
  return info;
}

/** The profile's player: what plays, previous/next, play/pause, mute and the whole playlist. */
export function MusicPlayerCard() {
  const t = useT();
  const hasBuiltIn = useIsInstalled(BUILT_IN_PACK);
  const installedKey = useGameLibraryStore((s) => s.installed.map((r) => r.manifest.id).sort().join(','));
  const catalog = useGameLibraryStore((s) => s.catalog);
  const view = useMusicView(200);
  const [playlist, setPlaylist] = useState<TrackRef[]>([]);
  const [open, setOpen] = useState(false);
  const info = usePackInfo(playlist);

  useEffect(() => {
    let live = true;
    buildPlaylist(installedKey.split(','))
      .then((list) => live && setPlaylist(list))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [installedKey]);

  if (!hasBuiltIn) {
    return (
      <section className="music-player-card is-empty" aria-label={t('music.pack')}>
        <h3 className="music-player-heading">{t('music.pack')}</h3>
        <p className="music-player-hint">{t('music.installHint')}</p>
      </section>
    );
  }

  const current: TrackRef = { pack: view.pack, track: view.track || 'track-1.mp3' };
  const authorOf = (pack: string) =>
    catalog.find((e) => e.id === pack)?.author || (pack === BUILT_IN_PACK ? 'Tapquarry' : pack);
  const rowAuthor = (pack: string) =>
    pack === BUILT_IN_PACK ? catalog.find((e) => e.id === pack)?.author || DEFAULT_MUSIC_ARTIST : authorOf(pack);
  const title = trackTitle(current, info[current.pack]);
  const author = authorOf(current.pack);
  const showsPause = view.enabled && view.playing;
  const position = Math.max(0, playlist.findIndex((e) => e.pack === current.pack && e.track === current.track));

  const start = (ref: TrackRef) => {
    musicPlayer.primeMusic();
    playTrack(ref)
      .then(() => musicPlayer.setMusicMuted(false))
      .catch((err: unknown) => console.error('[MusicPlayerCard] could not start track:', err));
  };
  const step = (by: number) => {
    SoundEngine.play('uiClick');
    musicPlayer.primeMusic();
    buildPlaylist(installedIds())
      .then((list) => start(list[stepIndex(list, current, by)]))
      .catch(() => {});
  };

  return (
    <section className="music-player-card" aria-label={t('music.player')}>
      <div className="music-player-now" title={fill(t('music.titleBy'), { title, author })}>
        <div className={showsPause ? 'music-player-disc is-spinning' : 'music-player-disc'} aria-hidden="true">
          ♫
        </div>
        <div className="music-player-text">
          <div className="music-player-title">{title}</div>
          <div className="music-player-author">{fill(t('music.by'), { author })}</div>
        </div>
      </div>
      <div className="music-player-controls">
        <button type="button" className="music-player-btn" aria-label={t('music.previous')} onClick={() => step(-1)}>
          <PreviousIcon />
        </button>
        <button
          type="button"
          className="music-player-btn is-main"
          aria-label={showsPause ? t('music.pauseMusic') : t('music.playMusic')}
          onClick={() => (showsPause ? musicPlayer.setMusicMuted(true) : void resumeMusic())}
        >
          {showsPause ? <PauseIcon /> : <PlayIcon />}
        </button>
        <button type="button" className="music-player-btn" aria-label={t('music.next')} onClick={() => step(1)}>
          <NextIcon />
        </button>
        <button
          type="button"
          className="music-player-btn"
          aria-label={view.enabled ? t('music.muteMusic') : t('music.unmuteMusic')}
          onClick={() => (view.enabled ? musicPlayer.setMusicMuted(true) : void resumeMusic())}
        >
          <SpeakerIcon on={view.enabled} />
        </button>
      </div>
      <button type="button" className="music-playlist-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span>{fill(t(playlist.length === 1 ? 'music.playlistOne' : 'music.playlistMany'), { n: playlist.length })}</span>
        <span>#{position + 1}</span>
      </button>
      {open ? (
        <ol className="music-playlist">
          {playlist.map((entry) => {
            const isCurrent = entry.pack === current.pack && entry.track === current.track;
            return (
              <li key={`${entry.pack}/${entry.track}`}>
                <button
                  type="button"
                  className={isCurrent ? 'music-playlist-row is-current' : 'music-playlist-row'}
                  onClick={() => {
                    SoundEngine.play('uiClick');
                    start(entry);
                  }}
                >
                  <span className="music-playlist-title">{trackTitle(entry, info[entry.pack])}</span>
                  <span className="music-playlist-by">{fill(t('music.by'), { author: rowAuthor(entry.pack) })}</span>
                </button>
              </li>
            );
          })}
        </ol>
      ) : null}
    </section>
  );
}
