import { useEffect, useState } from 'react';
import { type GameChampions, apiService } from '../../mining';
import { getServerOrigin } from '../../base';
import { requestGameLaunch, useGameLibraryStore } from '../../games';
import { fill, t as currentText, useT } from '../../base/i18n';
import { FullLeaderboard } from './full-leaderboard';
import { BoardRows } from './board-rows';
import { gameInfo } from './leaderboard-format';

export function GamesTab({ walletName }: { walletName: string }) {
  const t = useT();
  const [games, setGames] = useState<GameChampions[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState<GameChampions | null>(null);
  const catalog = useGameLibraryStore((s) => s.catalog);
  // Catalog icons are paths on the server, which is not this page's origin inside the desktop host.
  const iconOf = (gameId: string) => {
    const icon = catalog.find((e) => e.id === gameId)?.icon;
    return icon?.startsWith('/') ? `${getServerOrigin()}${icon}` : icon;
  };

  useEffect(() => {
    let gone = false;
    setLoading(true);
    apiService
      .fetchGameChampions()
      .then((r) => {
        if (!gone) setGames(r.games);
      })
      .catch((err: unknown) => {
        if (!gone) setError(err instanceof Error && err.message ? err.message : currentText('leaders.failedGames'));
      })
      .finally(() => {
        if (!gone) setLoading(false);
      });
    return () => {
      gone = true;
    };
  }, []);

  return (
    <div className="leaders-games">
      <p className="leaders-note">
        {t('leaders.top3Note')} <span className="accent">{t('leaders.tab.miningLine')}</span>
      </p>
      {loading ? (
        <p className="leaders-note">{t('common.loading')}</p>
      ) : error ? (
        <p className="leaders-error">{error}</p>
      ) : (
        games.map((game) => {
          const info = gameInfo(game.gameId, game.metric, iconOf(game.gameId), t);
          return (
            <div key={game.gameId} className="card game-champs">
              <div className="game-champs-head">
                <span className="game-glyph" aria-hidden="true">
                  {info.art ? <img src={info.art} alt="" /> : info.glyph}
                </span>
                <span className="game-champs-title">
                  <strong>{game.gameName}</strong>
                  <small>{game.champions.length > 0 ? info.description : fill(t('leaders.noData'), { description: info.description })}</small>
                </span>
                {game.champions.length === 0 && (
                  <button type="button" className="btn btn-small" onClick={() => requestGameLaunch(game.gameId)}>
                    {t('leaders.play')}
                  </button>
                )}
              </div>
              {game.champions.length > 0 && (
                <>
                  <BoardRows rows={game.champions} walletName={walletName} />
                  <button type="button" className="link-btn" onClick={() => setOpen(game)}>
                    {t('leaders.openFull')}
                  </button>
                </>
              )}
            </div>
          );
        })
      )}
      {open && (
        <FullLeaderboard
          gameId={open.gameId}
          gameName={open.gameName}
          description={gameInfo(open.gameId, open.metric, undefined, t).description}
          walletName={walletName}
          onClose={() => setOpen(null)}
        />
      )}
    </div>
  );
}
