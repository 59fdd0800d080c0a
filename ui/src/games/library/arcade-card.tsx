import { useGameText } from '../texts';
import type { GameDownload } from '../types';
import { DownloadProgress } from './download-progress';
import { ARCADE_GAME_ID, coverArt } from './featured-games';

export function ArcadeCard({ onOpen, download }: { onOpen: () => void; download: GameDownload | null }) {
  const t = useGameText();
  const mine = download?.gameId === ARCADE_GAME_ID ? download : null;
  const busy = mine?.status === 'downloading' || mine?.status === 'unpacking';
  return (
    <article className="game-arcade" data-game-id={ARCADE_GAME_ID} onClick={onOpen}>
      <img className="game-arcade__art" src={coverArt(ARCADE_GAME_ID)} alt="" onError={(e) => e.currentTarget.classList.add('is-missing')} />
      <div className="game-arcade__body">
        <span className="game-arcade__label">{t('arcadeLabel')}</span>
        <h3 className="game-arcade__name">Blade Rush</h3>
        {busy && mine && <DownloadProgress download={mine} />}
      </div>
      <button
        type="button"
        className="game-btn game-btn--primary game-arcade__play"
        onClick={(event) => {
          event.stopPropagation();
          onOpen();
        }}
      >
        {t('play')}
      </button>
    </article>
  );
}
