import { useEffect, useState } from 'react';
import { type GameChampions, apiService } from '../../mining';
import { requestGameLaunch } from '../../games';
import { useT } from '../../base/i18n';
import { FullLeaderboard } from './full-leaderboard';
import { BoardRows } from './board-rows';
import { gameInfo } from './leaderboard-format';

export function GamesTab({ walletName }: { walletName: string }) {
  const t = useT();
  const [games, setGames] = useState<GameChampions[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState<GameChampions | null>(null);

  useEffect(() => {
    let gone = false;
    setLoading(true);
    apiService
      .fetchGameChampions()
      .then((r) => {
        if (!gone) setGames(r.games);
      })
      .catch((err: unknown) => {
        if (!gone) setError(err instanceof Error && err.message ? err.message : 'Failed to load games');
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
        Top-3 per game. <span className="accent">Bonus hours</span>
      </p>
      {loading ? (
        <p className="leaders-note">{t('common.loading')}</p>
      ) : error ? (
        <p className="leaders-error">{error}</p>
      ) : (
        games.map((game) => {
          const info = gameInfo(game.gameId, game.metric);
          return (
            <div key={game.gameId} className="card game-champs">
              <div className="game-champs-head">
                <span className="game-glyph" aria-hidden="true">
                  {info.glyph}
                </span>
                <span className="game-champs-title">
                  <strong>{game.gameName}</strong>
                  <small>{game.champions.length > 0 ? info.description : `${info.description} · No data yet`}</small>
                </span>
                {game.champions.length === 0 && (
                  <button type="button" className="btn btn-small" onClick={() => requestGameLaunch(game.gameId)}>
                    Play ›
                  </button>
                )}
              </div>
              {game.champions.length > 0 && (
                <>
                  <BoardRows rows={game.champions} walletName={walletName} />
                  <button type="button" className="link-btn" onClick={() => setOpen(game)}>
                    Open full leaderboard ›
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
          description={gameInfo(open.gameId, open.metric).description}
          walletName={walletName}
          onClose={() => setOpen(null)}
        />
      )}
    </div>
  );
}
