import { formatWhole, rankMark } from './leaderboard-format';

/** Ranked wallets with a plain number each, the user's own row marked. */
export function BoardRows({ rows, walletName, className = '' }: { rows: Array<{ rank: number; walletName: string; value: number }>; walletName: string; className?: string }) {
  return (
    <ol className={`champ-rows ${className}`}>
      {rows.map((r) => (
        <li key={`${r.rank}-${r.walletName}`} className={r.walletName === walletName ? 'is-mine' : ''}>
          <span className="leader-rank">{rankMark(r.rank)}</span>
          <span className="leader-name">{r.walletName}</span>
          <span className="leader-value">{formatWhole(r.value)}</span>
        </li>
      ))}
    </ol>
  );
}
