import { getApiBase } from '../../base';
import { t } from '../../base/i18n';

/** Where each game keeps its full top 50. */
export const FULL_BOARD_PATHS: Readonly<Record<string, string>> = {
  'blade-rush': '/blade-rush/leaderboard?limit=50',
  'three-line': '/three-line/leaderboard?mode=vs_ai&limit=50',
  'slide-grid': '/slide-grid/leaderboard?mode=puzzle&limit=50',
  'king-board': '/king-board/leaderboard?mode=ai_normal&limit=50',
  'gem-swap': '/gem-swap/leaderboard?metric=levels_completed&limit=50',
  'trivia-run': '/trivia-run/leaderboard?mode=solo&language=en&limit=50',
  'tile-merge': '/tile-merge/leaderboard?mode=endless&limit=50',
  'sea-grid': '/sea-grid/leaderboard?mode=daily&limit=50',
  'block-stack': '/block-stack/leaderboard?mode=marathon&limit=50',
  'orbit-guard': '/orbit-guard/leaderboard?mode=total&metric=score&limit=50',
  'card-table': '/card-table/leaderboard/by-hands?limit=50',
  'star-tap': '/star-tap/leaderboard?limit=50',
};

export interface BoardRow {
  rank: number;
  walletName: string;
  value: number;
}

export interface FullBoardDeps {
  fetch: typeof fetch;
  now(): number;
  sleep(ms: number): Promise<void>;
}

const defaultDeps: FullBoardDeps = {
  fetch: (...args) => fetch(...args),
  now: () => Date.now(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

const ATTEMPTS = 2;
const RETRY_WAIT_MS = 800;
const VALUE_FIELDS = ['value', 'score', 'best_score', 'levels_completed'] as const;

function toRows(body: unknown): BoardRow[] {
  const list: unknown = Array.isArray(body) ? body : (body as { entries?: unknown } | null)?.entries;
  if (!Array.isArray(list)) return [];
  return list.map((item, i) => {
    const e = (item && typeof item === 'object' ? item : {}) as Record<string, unknown>;
    const name = typeof e.wallet_name === 'string' ? e.wallet_name : typeof e.walletName === 'string' ? e.walletName : '?';
    const field = VALUE_FIELDS.find((f) => typeof e[f] === 'number' && Number.isFinite(e[f]));
    return {
      rank: typeof e.rank === 'number' && Number.isFinite(e.rank) ? e.rank : i + 1,
      walletName: name,
      value: field ? (e[field] as number) : 0,
    };
  });
}

async function attempt(url: string, deps: FullBoardDeps): Promise<BoardRow[]> {
  const res = await deps.fetch(url, { cache: 'no-store' });
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  const text = await res.text();
  if (text.trimStart().startsWith('<')) throw new Error(t('leaders.htmlReply'));
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    throw new Error(t('leaders.badReply'));
  }
  return toRows(body);
}

/** The full top 50 of a game: two attempts 800 ms apart; the last error reaches the caller. */
export async function fetchFullBoard(gameId: string, retry: number, deps: FullBoardDeps = defaultDeps): Promise<BoardRow[]> {
  const path = Object.hasOwn(FULL_BOARD_PATHS, gameId) ? FULL_BOARD_PATHS[gameId] : undefined;
  if (!path) throw new Error(t('leaders.noEndpoint'));
  let lastError: unknown;
  for (let n = 1; n <= ATTEMPTS; n += 1) {
    const url = `${getApiBase()}${path}${path.includes('?') ? '&' : '?'}_=${deps.now()}_${retry}`;
    try {
      return await attempt(url, deps);
    } catch (err) {
      lastError = err;
      console.warn(`[FullLeaderboard] ${gameId} attempt ${n} failed:`, err);
      if (n < ATTEMPTS) await deps.sleep(RETRY_WAIT_MS);
    }
  }
  throw lastError;
}
