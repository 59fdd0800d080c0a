// The game → hub half of the message protocol, read from untrusted frame messages.
export type GameMessage =
  | { type: 'game:ready' }
  | { type: 'game:ended'; duration: number; score: number | undefined; mode: string | undefined }
  | { type: 'game:duel-wager'; amount: number; duelId: string | undefined }
  | { type: 'game:duel-result'; won: boolean; wager: number }
  | { type: 'game:exit' }
  | { type: 'game:request-wallet' }
  | { type: 'game:request-locale' }
  | { type: 'game:request-theme' }
  | { type: 'game:booster-used'; boosterId: string; level: string | undefined; mode: string | undefined }
  | { type: 'game:submit-score'; path: string; score: number };

const finite = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);
const text = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);

/** The message, or null for anything that is not a known, well-formed one. */
export function readGameMessage(data: unknown): GameMessage | null {
  if (!data || typeof data !== 'object') return null;
  const { type, payload: rawPayload } = data as { type?: unknown; payload?: unknown };
  if (typeof type !== 'string') return null;
  const payload = (rawPayload && typeof rawPayload === 'object' ? rawPayload : {}) as Record<string, unknown>;
  switch (type) {
    case 'game:ready':
    case 'game:exit':
    case 'game:request-wallet':
    case 'game:request-locale':
    case 'game:request-theme':
      return { type };
    case 'game:ended':
      return { type, duration: finite(payload.duration) ?? 0, score: finite(payload.score), mode: text(payload.mode) };
    case 'game:duel-wager': {
      const amount = finite(payload.amount);
      return amount === undefined ? null : { type, amount, duelId: text(payload.duelId) };
    }
    case 'game:duel-result': {
      const wager = finite(payload.wager);
      return wager === undefined ? null : { type, won: payload.won === true, wager };
    }
    case 'game:booster-used': {
      const boosterId = text(payload.booster_id);
      if (boosterId === undefined) return null;
      const level = payload.level === undefined || payload.level === null ? undefined : String(payload.level);
      return { type, boosterId, level, mode: text(payload.mode) };
    }
    case 'game:submit-score': {
      // A path under the API base such as "/tile-merge/leaderboard?mode=endless"; the runner checks it
      // names the running game's own lists.
      const path = text(payload.path);
      const score = finite(payload.score);
      if (path === undefined || !/^\/[a-z0-9-]+\/leaderboard[a-z/-]*(\?[\w=&.-]*)?$/.test(path)) return null;
      if (score === undefined || score <= 0) return null;
      return { type, path, score: Math.round(score) };
    }
    default:
      return null;
  }
}
