// The hub's games view: filter chips, the arcade card, featured and generic cards, and the music slot.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { SoundEngine } from '../../base';
import { useGameLibraryStore } from '../game-library-store';
import { MUSIC_PACK_ID } from '../file-store';
import { hasUpdate } from '../registry';
import { useGameText } from '../texts';
import type { GameCatalogEntry } from '../types';
import { ArcadeCard } from './arcade-card';
import { FeaturedCard } from './featured-card';
import { ARCADE_GAME_ID, FEATURED_GAMES, FEATURED_IDS, FILTERS, isVisibleUnder, type LibraryFilter } from './featured-games';
import { GenericCard } from './generic-card';
import './game-library.css';

export interface GameLibraryViewProps {
  /** Back to the hub's home view. */
  onBack?: () => void;
  /** The arcade shortcut of the shell (install on first use, then play). */
  onOpenArcade: () => void;
  /** The music section's cards (the built-in pack and the artist packs). */
  musicSection?: ReactNode;
  /** Artwork behind the header, chosen by the shell's backdrop rotation. */
  backdrop?: ReactNode;
}

const isMusicPack = (entry: GameCatalogEntry) => entry.id === MUSIC_PACK_ID || entry.trackCount !== undefined;

export function GameLibraryView({ onBack, onOpenArcade, musicSection, backdrop }: GameLibraryViewProps) {
  const t = useGameText();
  const { catalog, isLoadingCatalog, catalogError, installed, download, launching, fetchCatalog, installGame, launchGame, removeGame } =
    useGameLibraryStore();
  const [filter, setFilter] = useState<LibraryFilter>('all');
  const gamesRef = useRef<HTMLElement>(null);
  const musicRef = useRef<HTMLElement>(null);

  useEffect(() => {
    void fetchCatalog();
  }, [fetchCatalog]);

  const catalogById = new Map(catalog.map((entry) => [entry.id, entry]));
  const records = new Map(installed.map((record) => [record.manifest.id, record]));
  const isInstalled = (id: string) => records.has(id);
  const updatable = (id: string) => {
    const entry = catalogById.get(id);
    return !!entry && hasUpdate(entry) && isInstalled(id);
  };
  const visible = (id: string) =>
    isVisibleUnder(filter, id, (gameId) => catalogById.get(gameId)?.categories, isInstalled);

  const installedGames = installed.filter((r) => r.manifest.id !== MUSIC_PACK_ID);
  const otherInstalled = installed
    .map((r) => catalogById.get(r.manifest.id) ?? r.manifest)
    .filter((e) => !isMusicPack(e) && e.id !== ARCADE_GAME_ID && !FEATURED_IDS.has(e.id));
  const otherCatalog = catalog.filter(
    (e) => !isInstalled(e.id) && !isMusicPack(e) && e.id !== ARCADE_GAME_ID && !FEATURED_IDS.has(e.id),
  );

  // The chosen section may be hidden until the new filter renders: scroll once it has.
  const scrollFor = useRef<LibraryFilter | null>(null);
  const scrollTo = (to: LibraryFilter) => {
    const target = to === 'music' ? musicRef.current : gamesRef.current;
    target?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
  };
  useEffect(() => {
    const to = scrollFor.current;
    scrollFor.current = null;
    if (to) scrollTo(to);
  }, [filter]);
  const choose = (next: LibraryFilter) => {
    SoundEngine.play('uiClick');
    if (next === filter) return scrollTo(next);
    scrollFor.current = next;
    setFilter(next);
  };

  const genericProps = (entry: GameCatalogEntry) => ({
    entry,
    installed: isInstalled(entry.id),
    updatable: updatable(entry.id),
    download,
    launching,
    onInstall: installGame,
    onLaunch: launchGame,
    onRemove: removeGame,
  });

  let status: ReactNode = null;
  if (isLoadingCatalog && catalog.length === 0) {
    status = <span className="spinner game-library__spinner" aria-label={t('games')} />;
  } else if (catalogError) {
    status = (
      <div className="game-library__notice" role="alert">
        <p>{t('catalogFailed')}</p>
        <button type="button" className="game-btn game-btn--primary" onClick={() => void fetchCatalog()}>
          {t('retry')}
        </button>
      </div>
    );
  } else if (!isLoadingCatalog && catalog.length === 0) {
    status = (
      <div className="game-library__notice">
        <p className="game-library__notice-title">{t('noGames')}</p>
        <p className="game-library__notice-hint">{t('checkBack')}</p>
      </div>
    );
  }

  return (
    <div className="game-library" data-screen="games">
      <header className="game-library__header">
        {backdrop && <div className="game-library__backdrop">{backdrop}</div>}
        <div className="game-library__title-row">
          {onBack && (
            <button type="button" className="game-library__back" onClick={onBack} aria-label={t('back')}>
              ←
            </button>
          )}
          <h1 className="game-library__title">{t('games')}</h1>
        </div>
        <p className="game-library__count">{t('installedCount', { n: installedGames.length })}</p>
        <nav className="game-library__filters" aria-label={t('games')}>
          {FILTERS.map(({ id, label }) => (
            <button
              key={id}
              type="button"
              className={`game-chip${filter === id ? ' is-active' : ''}`}
              aria-pressed={filter === id}
              data-filter={id}
              onClick={() => choose(id)}
            >
              {t(label)}
            </button>
          ))}
        </nav>
      </header>

      {status && <div className="game-library__status">{status}</div>}

      {filter !== 'music' && (
        <section ref={gamesRef} className="game-library__section" aria-labelledby="games-heading">
          <h2 id="games-heading" className="game-library__heading">
            {t('gamesHeading')}
          </h2>
          {visible(ARCADE_GAME_ID) && <ArcadeCard onOpen={onOpenArcade} download={download} />}
          <div className="game-library__grid">
            {FEATURED_GAMES.filter((g) => visible(g.id)).map((game) => (
              <FeaturedCard
                key={game.id}
                game={game}
                entry={catalogById.get(game.id)}
                installedManifest={records.get(game.id)?.manifest}
                installed={isInstalled(game.id)}
                updatable={updatable(game.id)}
                download={download}
                launching={launching}
                onInstall={installGame}
                onLaunch={launchGame}
                onRemove={removeGame}
              />
            ))}
          </div>
          <div className="game-library__list">
            {[...otherInstalled, ...otherCatalog]
              .filter((entry) => visible(entry.id))
              .map((entry) => (
                <GenericCard key={entry.id} {...genericProps(entry)} />
              ))}
          </div>
        </section>
      )}

      {(filter === 'all' || filter === 'music') && (
        <section ref={musicRef} className="game-library__section" aria-labelledby="music-heading">
          <h2 id="music-heading" className="game-library__heading">
            {t('musicHeading')}
          </h2>
          {musicSection}
        </section>
      )}
    </div>
  );
}
