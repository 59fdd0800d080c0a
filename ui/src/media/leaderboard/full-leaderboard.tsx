import { useEffect, useState } from 'react';
import { Dialog } from './dialog';
import { type BoardRow, fetchFullBoard } from './full-leaderboard-fetch';
import { BoardRows } from './board-rows';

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
        <BoardRows rows={rows} walletName={walletName} className="full-board-rows" />
      )}
    </Dialog>
  );
}
