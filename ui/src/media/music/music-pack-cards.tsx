import { ArmedRemoveButton, useGameLibraryStore, type GameCatalogEntry } from '../../games';
import { SoundEngine } from '../sound-engine';
import { BUILT_IN_PACK } from './music-files';
import { playTrack, useIsInstalled, useMusicView } from './music-hooks';
import { BUILT_IN_TRACKS, musicPlayer } from './music-player';
import { useStartWhenDownloaded } from './music-toggle';
import './music.css';

/** Shown for the built-in pack when the catalog names no author. */
export const DEFAULT_MUSIC_ARTIST = 'Quarry Sound';
export const ARTIST_PACK_IDS = ['music-pack-fan1', 'music-pack-fan2', 'music-pack-fan3', 'music-pack-fan4'] as const;

function useCatalogEntry(id: string): GameCatalogEntry | undefined {
  return useGameLibraryStore((s) => s.catalog.find((entry) => entry.id === id));
}

function useDownload(id: string) {
  return useGameLibraryStore((s) => (s.download?.gameId === id ? s.download : null));
}

function Card({ cover, title, byline, meta, children }: { cover?: string; title: string; byline?: string; meta: string; children: React.ReactNode }) {
  return (
    <article className="music-card">
      <div className="music-card-cover" style={cover ? { backgroundImage: `url("${cover}")` } : undefined} aria-hidden="true">
        {cover ? null : '♫'}
      </div>
      <div className="music-card-body">
        <span className="music-card-badge">Music</span>
        <h3 className="music-card-title">{title}</h3>
        {byline ? <p className="music-card-by">{byline}</p> : null}
        <p className="music-card-meta">{meta}</p>
        <div className="music-card-actions">{children}</div>
      </div>
    </article>
  );
}

/** The game library's card for the built-in pack. */
export function BuiltInMusicCard() {
  const entry = useCatalogEntry(BUILT_IN_PACK);
  const installed = useIsInstalled(BUILT_IN_PACK);
  const download = useDownload(BUILT_IN_PACK);
  const view = useMusicView(500);
  const playing = view.pack === BUILT_IN_PACK && view.playing;
  useStartWhenDownloaded();

  let action: React.ReactNode;
  if (installed) {
    action = playing ? (
      <button type="button" className="btn btn-small music-card-btn is-on" onClick={() => musicPlayer.setMusicMuted(true)}>
        Playing
      </button>
    ) : (
      <button
        type="button"
        className="btn btn-small music-card-btn"
        onClick={() => {
          const track = view.pack === BUILT_IN_PACK && view.track ? view.track : BUILT_IN_TRACKS[0];
          musicPlayer.primeMusic();
          playTrack({ pack: BUILT_IN_PACK, track })
            .then(() => musicPlayer.setMusicMuted(false))
            .catch(() => {});
        }}
      >
        Play
      </button>
    );
  } else if (download?.status === 'error') {
    action = <InstallButton entry={entry} label="Retry" />;
  } else if (download && download.status !== 'ready') {
    action = (
      <div className="music-card-progress" role="progressbar" aria-valuenow={Math.round(download.progress * 100)}>
        <span>Downloading...</span>
        <span>{download.status === 'unpacking' ? 'Unpacking...' : `${Math.round(download.progress * 100)}%`}</span>
        <span className="music-card-bar" style={{ width: `${Math.round(download.progress * 100)}%` }} />
      </div>
    );
  } else {
    action = <InstallButton entry={entry} label="Download" />;
  }

  return (
    <Card title="Music pack" byline={`by ${entry?.author || DEFAULT_MUSIC_ARTIST}`} meta="5 tracks · ~14 MB" cover={entry?.icon}>
      {action}
      {installed ? (
        <ArmedRemoveButton
          title="Remove module"
          onRemove={() => {
            musicPlayer.setMusicMuted(true);
            void useGameLibraryStore.getState().removeGame(BUILT_IN_PACK);
          }}
        />
      ) : null}
    </Card>
  );
}

function InstallButton({ entry, label }: { entry: GameCatalogEntry | undefined; label: string }) {
  return (
    <button
      type="button"
      className="btn btn-small btn-primary music-card-btn"
      disabled={!entry}
      onClick={() => {
        SoundEngine.play('uiClick');
        if (entry) void useGameLibraryStore.getState().installGame(entry);
      }}
    >
      {label}
    </button>
  );
}

function formatSize(bytes: number): string {
  return bytes >= 1024 * 1024 ? `${(bytes / (1024 * 1024)).toFixed(1)} MB` : `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

/** The game library's card for one artist pack. */
export function ArtistPackCard({ packId, cover }: { packId: string; cover?: string }) {
  const entry = useCatalogEntry(packId);
  const installed = useIsInstalled(packId);
  const download = useDownload(packId);
  const view = useMusicView(500);
  const playing = view.pack === packId && view.playing;

  const title = entry?.name.replace(/ by .*$/, '') || 'Music Pack';
  const meta = (entry?.trackCount ? `${entry.trackCount} tracks` : 'Music') + (entry ? ` · ${formatSize(entry.bundleSize)}` : '');
  let action: React.ReactNode;
  if (installed) {
    action = playing ? (
      <button type="button" className="btn btn-small music-card-btn is-on" onClick={() => musicPlayer.setMusicMuted(true)}>
        Pause
      </button>
    ) : (
      <button
        type="button"
        className="btn btn-small music-card-btn"
        onClick={() => {
          musicPlayer.primeMusic();
          void musicPlayer.playPackFirstTrack(packId);
        }}
      >
        Play
      </button>
    );
  } else if (download?.status === 'error') {
    action = <InstallButton entry={entry} label="Retry" />;
  } else if (download && download.status !== 'ready') {
    action = (
      <button type="button" className="btn btn-small music-card-btn" disabled>
        Downloading...
      </button>
    );
  } else {
    action = <InstallButton entry={entry} label="Install" />;
  }
  return (
    <Card title={title} byline={entry ? `by ${entry.author}` : undefined} meta={meta} cover={cover ?? entry?.icon}>
      {action}
      {installed ? <ArmedRemoveButton title="Remove pack" onRemove={() => void useGameLibraryStore.getState().removeGame(packId)} /> : null}
    </Card>
  );
}
