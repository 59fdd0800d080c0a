import { useState } from 'react';
import type { GameCatalogEntry } from '../types';
import type { GameCardProps } from './card-props';
import { translate, useLocaleStore } from '../../base/i18n';
import { useGameText } from '../texts';
import { DownloadProgress } from './download-progress';
import { formatBundleSize } from './featured-games';

/** A catalog category in the reader's language when the hub knows it; an unknown one as it came. */
function categoryName(locale: string, category: string): string {
  const key = `games.genre.${category}`;
  const name = translate(locale, key);
  return name === key ? category : name;
}

interface GenericCardProps extends GameCardProps {
  entry: GameCatalogEntry;
}

export function GenericCard({ entry, installed, updatable, download, launching = null, onInstall, onLaunch, onRemove }: GenericCardProps) {
  const t = useGameText();
  const locale = useLocaleStore((s) => s.locale);
  const [iconFailed, setIconFailed] = useState(false);
  const mine = download?.gameId === entry.id ? download : null;
  const busy = mine?.status === 'downloading' || mine?.status === 'unpacking';
  const failed = mine?.status === 'error';
  // Cards of games that are not installed neither play nor remove.
  const launch = () => installed && onLaunch(entry);
  const remove = () => installed && onRemove(entry.id);

  return (
    <article className="game-card game-card--generic" data-game-id={entry.id}>
      <div className="game-card__icon" aria-hidden="true">
        {entry.icon && !iconFailed ? <img src={entry.icon} alt="" onError={() => setIconFailed(true)} /> : <span>🎮</span>}
      </div>
      <div className="game-card__body">
        <div className="game-card__tags">
          {entry.categories?.[0] && <span className="game-card__genre">{categoryName(locale, entry.categories[0])}</span>}
          {updatable && <span className="game-badge game-badge--update">{t('updateBadge')}</span>}
        </div>
        <h3 className="game-card__name">{entry.name}</h3>
        {busy && mine ? (
          <DownloadProgress download={mine} />
        ) : failed ? (
          <p className="game-card__error">{t('downloadFailed')}</p>
        ) : (
          <p className="game-card__meta">
            {entry.author} · {formatBundleSize(entry.bundleSize, locale)}
          </p>
        )}
      </div>
      <div className="game-card__actions game-card__actions--column">
        {busy ? (
          <button type="button" className="game-btn" disabled>
            {t('installing')}
          </button>
        ) : installed ? (
          <>
            <button type="button" className="game-btn game-btn--primary" disabled={launching === entry.id} onClick={launch}>
              {t(launching === entry.id ? 'starting' : 'play')}
            </button>
            {updatable ? (
              <button type="button" className="game-btn" onClick={() => onInstall(entry)}>
                {t('update')}
              </button>
            ) : (
              <button type="button" className="game-btn game-btn--icon" title={t('remove')} aria-label={t('remove')} onClick={remove}>
                ✕
              </button>
            )}
          </>
        ) : (
          <button type="button" className="game-btn game-btn--primary" onClick={() => onInstall(entry)}>
            {t(failed ? 'retry' : 'install')}
          </button>
        )}
      </div>
    </article>
  );
}
