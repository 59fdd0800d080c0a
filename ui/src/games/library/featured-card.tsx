import { translate, useLocaleStore } from '../../base/i18n';
import { gameLocale, useGameText } from '../texts';
import type { GameCatalogEntry, GameDownload } from '../types';
import type { GameCardProps } from './card-props';
import { DownloadProgress } from './download-progress';
import { coverArt, formatBundleSize, type FeaturedGame } from './featured-games';
import { ArmedRemoveButton } from './remove-button';

export type FeaturedState = 'downloading' | 'retry' | 'update' | 'play' | 'install';

export function featuredState(id: string, download: GameDownload | null, installed: boolean, updatable: boolean): FeaturedState {
  const mine = download?.gameId === id ? download : null;
  if (mine && (mine.status === 'downloading' || mine.status === 'unpacking')) return 'downloading';
  // A failed update leaves the installed game playable: it keeps Play (and offers the update again).
  if (mine?.status === 'error' && !installed) return 'retry';
  if (installed && updatable) return 'update';
  if (installed) return 'play';
  return 'install';
}

interface FeaturedCardProps extends GameCardProps {
  game: FeaturedGame;
  entry: GameCatalogEntry | undefined;
  /** The record's copy of the entry: an installed game plays before the catalog has loaded. */
  installedManifest: GameCatalogEntry | undefined;
}

export function FeaturedCard({ game, entry, installedManifest, installed, updatable, download, launching = null, onInstall, onLaunch, onRemove }: FeaturedCardProps) {
  const t = useGameText();
  const locale = gameLocale(useLocaleStore((s) => s.locale));
  const state = featuredState(game.id, download, installed, updatable);
  const launchable = entry ?? installedManifest ?? null;
  const install = () => {
    if (entry && state !== 'downloading') onInstall(entry);
  };

  return (
    <article className="game-card game-card--featured" data-game-id={game.id} data-state={state}>
      <div className="game-card__cover">
        <img src={coverArt(game.id)} alt="" loading="lazy" onError={(e) => e.currentTarget.classList.add('is-missing')} />
        {installed && updatable && state !== 'downloading' && (
          <span
            className="game-badge game-badge--new"
            title={entry ? t('newVersion', { version: entry.version }) : t('newVersionBare')}
          >
            {t('newBadge')}
          </span>
        )}
        {installed && <ArmedRemoveButton onRemove={() => onRemove(game.id)} />}
      </div>
      <div className="game-card__body">
        <h3 className="game-card__name">{entry?.name ?? game.name}</h3>
        {state === 'downloading' && download ? (
          <DownloadProgress download={download} />
        ) : (
          <p className="game-card__meta">
            {translate(locale, game.genre)} · {entry ? formatBundleSize(entry.bundleSize, locale) : `~${formatBundleSize(game.approxBytes, locale)}`}
          </p>
        )}
        <div className="game-card__actions">
          {state === 'update' && (
            <>
              <button type="button" className="game-btn game-btn--primary" onClick={install}>
                {t('update')}
              </button>
              <button type="button" className="game-btn" onClick={() => launchable && onLaunch(launchable)}>
                {t('playAnyway')}
              </button>
            </>
          )}
          {state === 'play' && (
            <button
              type="button"
              className="game-btn game-btn--primary"
              disabled={launching === game.id}
              onClick={() => launchable && onLaunch(launchable)}
            >
              {t(launching === game.id ? 'starting' : 'play')}
            </button>
          )}
          {state === 'retry' && (
            <button type="button" className="game-btn game-btn--primary" onClick={install}>
              {t('retry')}
            </button>
          )}
          {state === 'downloading' && (
            <button type="button" className="game-btn" disabled aria-disabled="true">
              {t('downloading')}
            </button>
          )}
          {state === 'install' && (
            <button type="button" className="game-btn game-btn--primary" onClick={install} disabled={!entry}>
              {t('install')}
            </button>
          )}
        </div>
      </div>
    </article>
  );
}
