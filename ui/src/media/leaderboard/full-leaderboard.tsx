import { useEffect, useState } from 'react';
import { fill, useT } from '../../base/i18n';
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
  const t = useT();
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
        if (!gone) setError(err instanceof Error && err.message ? err.message : t('leaders.failedLoad'));
      });
    return () => {
      gone = true;
    };
  }, [gameId, retry, t]);

  return (
    <Dialog label={gameName} onClose={onClose} className="full-board">
      <header className="full-board-head">
        <div>
          <h2>{gameName}</h2>
          <small>{fill(t('leaders.fullTop'), { description })}</small>
        </div>
        <button type="button" className="icon-btn" aria-label={t('leaders.close')} onClick={onClose}>
          ×
        </button>
      </header>
      {error ? (
        <div className="full-board-error">
          <p className="leaders-error">{error}</p>
          <button type="button" className="btn btn-small" onClick={() => setRetry((n) => n + 1)}>
            {t('leaders.retry')}
          </button>
        </div>
      ) : rows === null ? (
        <p className="leaders-note">{t('common.loading')}</p>
      ) : rows.length === 0 ? (
        <p className="leaders-note">{t('leaders.noScores')}</p>
      ) : (
        <BoardRows rows={rows} walletName={walletName} className="full-board-rows" />
      )}
    </Dialog>
  );
}
