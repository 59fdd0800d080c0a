import { useEffect, useState } from 'react';
import { Dialog } from './dialog';
import { type BoardRow, fetchFullBoard } from './full-leaderboard-fetch';
import { formatWhole, rankMark } from './leaderboard-format';

interface Props {
  gameId: string;
  gameName: string;
  description: string;
  walletName: string;
  onClose(): void;
}

export function FullLeaderboard({ gameId, gameName, description, walletName, onClose }: Props) {
  const [retry, setRetry] = useState(0);
  const [rows, setRows] = useState<BoardRow[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let gone = false;
    setRows(null);
    setError(null);
    fetchFullBoard(gameId, retry)
      .then((r) => {
        if (!gone) setRows(r);
      })
      .catch((err: unknown) => {
        if (!gone) setError(err instanceof Error && err.message ? err.message : 'Failed to load');
      });
    return () => {
      gone = true;
    };
  }, [gameId, retry]);

  return (
    <Dialog label={gameName} onClose={onClose} className="full-board">
      <header className="full-board-head">
        <div>
          <h2>{gameName}</h2>
          <small>Top 50 · {description}</small>
        </div>
        <button type="button" className="icon-btn" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </header>
      {error ? (
        <div className="full-board-error">
          <p className="leaders-error">{error}</p>
          <button type="button" className="btn btn-small" onClick={() => setRetry((n) => n + 1)}>
            Повторить
          </button>
        </div>
      ) : rows === null ? (
        <p className="leaders-note">Loading...</p>
      ) : rows.length === 0 ? (
        <p className="leaders-note">No scores yet — be the first!</p>
      ) : (
        <ol className="champ-rows full-board-rows">
          {rows.map((r) => (
            <li key={`${r.rank}-${r.walletName}`} className={r.walletName === walletName ? 'is-mine' : ''}>
              <span className="leader-rank">{rankMark(r.rank)}</span>
              <span className="leader-name">{r.walletName}</span>
              <span className="leader-value">{formatWhole(r.value)}</span>
            </li>
          ))}
        </ol>
      )}
    </Dialog>
  );
}
