import { ArmedRemoveButton, useGameLibraryStore, type GameCatalogEntry, type GameDownload } from '../../games';
import { SoundEngine } from '../../base/sound-engine';
import { BUILT_IN_PACK } from './music-files';
import { playTrack, useMusicView } from './music-hooks';
import { useIsInstalled } from './music-switch';
import { BUILT_IN_TRACKS, musicPlayer } from './music-player';
import { useStartWhenDownloaded } from './music-toggle';
import './music.css';

/** Shown for the built-in pack when the catalog names no author. */
export const DEFAULT_MUSIC_ARTIST = 'Quarry Sound';
export const ARTIST_PACK_IDS = ['music-pack-fan1', 'music-pack-fan2', 'music-pack-fan3', 'music-pack-fan4'] as const;

interface PackState {
  entry: GameCatalogEntry | undefined;
  installed: boolean;
  download: GameDownload | null;
  playing: boolean;
  track: string;
}

function usePack(id: string): PackState {
  const entry = useGameLibraryStore((s) => s.catalog.find((e) => e.id === id));
  const installed = useIsInstalled(id);
  const download = useGameLibraryStore((s) => (s.download?.gameId === id ? s.download : null));
  const view = useMusicView(500);
  return { entry, installed, download, playing: view.pack === id && view.playing, track: view.pack === id ? view.track : '' };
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

interface PackActionProps {
  pack: PackState;
  playingLabel: string;
  idleLabel: string;
  downloading(progressPercent: number, unpacking: boolean): React.ReactNode;
  onPlay(): void;
}

/** A pack card's main control through its life: install, progress, retry, then play and stop. */
function PackAction({ pack, playingLabel, idleLabel, downloading, onPlay }: PackActionProps) {
  const { entry, installed, download, playing } = pack;
  if (installed) {
    return playing ? (
      <button type="button" className="btn btn-small music-card-btn is-on" onClick={() => musicPlayer.setMusicMuted(true)}>
        {playingLabel}
      </button>
    ) : (
      <button type="button" className="btn btn-small music-card-btn" onClick={onPlay}>
        Play
      </button>
    );
  }
  if (download?.status === 'error') return <InstallButton entry={entry} label="Retry" />;
  if (download && download.status !== 'ready') {
    return downloading(Math.round(download.progress * 100), download.status === 'unpacking');
  }
  return <InstallButton entry={entry} label={idleLabel} />;
}

/** The game library's card for the built-in pack. */
export function BuiltInMusicCard() {
  const pack = usePack(BUILT_IN_PACK);
  const { entry, installed } = pack;
  useStartWhenDownloaded();

  const action = (
    <PackAction
      pack={pack}
      playingLabel="Playing"
      idleLabel="Download"
      downloading={(progress, unpacking) => (
        <div className="music-card-progress" role="progressbar" aria-valuenow={progress}>
          <span>Downloading...</span>
          <span>{unpacking ? 'Unpacking...' : `${progress}%`}</span>
          <span className="music-card-bar" style={{ width: `${progress}%` }} />
        </div>
      )}
      onPlay={() => {
        const track = pack.track || BUILT_IN_TRACKS[0];
        musicPlayer.primeMusic();
        playTrack({ pack: BUILT_IN_PACK, track })
          .then(() => musicPlayer.setMusicMuted(false))
          .catch(() => {});
      }}
    />
  );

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
export function ArtistPackCard({ packId, cover = `/brand-kit-game/${packId}.webp` }: { packId: string; cover?: string }) {
  const pack = usePack(packId);
  const { entry, installed } = pack;

  const title = entry?.name.replace(/ by .*$/, '') || 'Music Pack';
  const meta = (entry?.trackCount ? `${entry.trackCount} tracks` : 'Music') + (entry ? ` · ${formatSize(entry.bundleSize)}` : '');
  const action = (
    <PackAction
      pack={pack}
      playingLabel="Pause"
      idleLabel="Install"
      downloading={() => (
        <button type="button" className="btn btn-small music-card-btn" disabled>
          Downloading...
        </button>
      )}
      onPlay={() => {
        musicPlayer.primeMusic();
        void musicPlayer.playPackFirstTrack(packId);
      }}
    />
  );
  return (
    <Card title={title} byline={entry ? `by ${entry.author}` : undefined} meta={meta} cover={cover ?? entry?.icon}>
      {action}
      {installed ? <ArmedRemoveButton title="Remove pack" onRemove={() => void useGameLibraryStore.getState().removeGame(packId)} /> : null}
    </Card>
  );
}

/** The library's music section: the built-in pack, then the four artist packs. */
export function MusicSection() {
  return (
    <div className="music-section">
      <BuiltInMusicCard />
      {ARTIST_PACK_IDS.map((id) => (
        <ArtistPackCard key={id} packId={id} />
      ))}
    </div>
  );
}
