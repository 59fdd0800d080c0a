import { ArmedRemoveButton, useGameLibraryStore, type GameCatalogEntry, type GameDownload } from '../../games';
import { fill, formatNumberIn, t as currentText, useLocale, useT } from '../../base/i18n';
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

// Packaged with the app, so a card has its picture before the catalog or the pack arrives.
const packagedCover = (id: string) => `/brand-kit-game/${id}.webp`;

function Card({ cover, title, byline, meta, children }: { cover?: string; title: string; byline?: string; meta: string; children: React.ReactNode }) {
  const t = useT();
  return (
    <article className="music-card">
      <div className="music-card-cover" style={cover ? { backgroundImage: `url("${cover}")` } : undefined} aria-hidden="true">
        {cover ? null : '♫'}
      </div>
      <div className="music-card-body">
        <span className="music-card-badge">{t('music.badge')}</span>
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
  const t = useT();
  const { entry, installed, download, playing } = pack;
  if (installed) {
    return playing ? (
      <button type="button" className="btn btn-small music-card-btn is-on" onClick={() => musicPlayer.setMusicMuted(true)}>
        {playingLabel}
      </button>
    ) : (
      <button type="button" className="btn btn-small music-card-btn" onClick={onPlay}>
        {t('music.play')}
      </button>
    );
  }
  if (download?.status === 'error') return <InstallButton entry={entry} label={t('music.retry')} />;
  if (download && download.status !== 'ready') {
    return downloading(Math.round(download.progress * 100), download.status === 'unpacking');
  }
  return <InstallButton entry={entry} label={idleLabel} />;
}

/** The game library's card for the built-in pack. */
export function BuiltInMusicCard() {
  const t = useT();
  const pack = usePack(BUILT_IN_PACK);
  const { entry, installed } = pack;
  useStartWhenDownloaded();

  const action = (
    <PackAction
      pack={pack}
      playingLabel={t('music.playing')}
      idleLabel={t('music.download')}
      downloading={(progress, unpacking) => (
        <div className="music-card-progress" role="progressbar" aria-valuenow={progress}>
          <span>{t('music.downloading')}</span>
          <span>{unpacking ? t('music.unpacking') : `${progress}%`}</span>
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
    <Card
      title={t('music.pack')}
      byline={fill(t('music.by'), { author: entry?.author || DEFAULT_MUSIC_ARTIST })}
      meta={t('music.builtInMeta')}
      cover={packagedCover(BUILT_IN_PACK)}
    >
      {action}
      {installed ? (
        <ArmedRemoveButton
          title={t('music.removeModule')}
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

function formatSize(bytes: number, locale: string): string {
  if (bytes >= 1024 * 1024) {
    return fill(currentText('music.mb'), { n: formatNumberIn(locale, bytes / (1024 * 1024), { minimumFractionDigits: 1, maximumFractionDigits: 1 }) });
  }
  return fill(currentText('music.kb'), { n: Math.max(1, Math.round(bytes / 1024)) });
}

/** The game library's card for one artist pack. */
export function ArtistPackCard({ packId, cover }: { packId: string; cover?: string }) {
  const t = useT();
  const locale = useLocale();
  const pack = usePack(packId);
  const { entry, installed } = pack;

  const title = entry?.name.replace(/ by .*$/, '') || t('music.pack');
  const meta =
    (entry?.trackCount ? fill(t('music.tracks'), { n: entry.trackCount }) : t('music.badge')) +
    (entry ? ` · ${formatSize(entry.bundleSize, locale)}` : '');
  const action = (
    <PackAction
      pack={pack}
      playingLabel={t('music.pause')}
      idleLabel={t('music.install')}
      downloading={() => (
        <button type="button" className="btn btn-small music-card-btn" disabled>
          {t('music.downloading')}
        </button>
      )}
      onPlay={() => {
        musicPlayer.primeMusic();
        void musicPlayer.playPackFirstTrack(packId);
      }}
    />
  );
  return (
    <Card title={title} byline={entry ? fill(t('music.by'), { author: entry.author }) : undefined} meta={meta} cover={cover ?? packagedCover(packId)}>
      {action}
      {installed ? <ArmedRemoveButton title={t('music.removePack')} onRemove={() => void useGameLibraryStore.getState().removeGame(packId)} /> : null}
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
