import { getApiBase } from '../base';

export interface ScoreEntry {
  walletName: string;
  totalTaps: number;
  streak: number;
  sessionTaps: number;
}

export interface ScoreResult {
  rank: number;
  score: number;
}

export interface HoursBalance {
  balance: number;
  totalEarned: number;
  earnedToday: number;
  dailyRemaining: number;
  dailyCapResetAt: number;
  isWhitelisted: boolean;
}

export interface EarnResult {
  earned: number;
  dailyRemaining: number;
}

export interface MiningStartResult {
  ok: boolean;
  isWhitelisted: boolean;
  /** −1: the server gave no balance. */
  balance: number;
}

export interface DailyLoginResult {
  ok: boolean;
  alreadyClaimedToday: boolean;
  miningStreak: number;
  bonusHours: number;
  unlockedThemes: string[];
  isMilestone?: boolean;
  balance?: number;
}

export interface LeaderEntry {
  rank: number;
  walletName: string;
  value: number;
  taps: number;
  hoursTotal: number;
  streak: number;
  torqBalance?: number;
}

export interface LeadersOptions {
  period?: string;
  metric?: string;
  limit?: number;
  wallet?: string;
}

export interface LeadersResult {
  entries: LeaderEntry[];
  myRank: number | null;
  myValue: number | null;
  period: string;
  metric: string;
  updatedAt: number | string;
}

export interface GameChampion {
  rank: number;
  walletName: string;
  value: number;
}

export interface GameChampions {
  gameId: string;
  gameName: string;
  metric: string;
  champions: GameChampion[];
}

export interface GameChampionsResult {
  games: GameChampions[];
  cached: boolean;
  updatedAt: number | string;
}

export interface Payout {
  id: string | number;
  rank: number;
  metric: string;
  periodKind: string;
  periodStart: string;
  hoursAwarded: number;
}

export interface LocalScoreEntry {
  walletName: string;
  totalTaps: number;
  streak: number;
  score: number;
  updatedAt: number;
}

export const LS_LOCAL_LEADERBOARD = 'mining_app_local_leaderboard';

export interface ApiServiceDeps {
  fetch: typeof fetch;
  apiBase: () => string;
  now: () => number;
}

type Json = Record<string, unknown>;

const num = (value: unknown, fallback = 0): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;
const bool = (value: unknown): boolean => value === true;
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const asObject = (value: unknown): Json => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Json) : {});

function readLocalScores(): LocalScoreEntry[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(LS_LOCAL_LEADERBOARD) ?? '[]');
    if (!Array.isArray(parsed)) return [];
    return parsed.filter((e): e is LocalScoreEntry => !!e && typeof e === 'object' && typeof (e as Json).walletName === 'string');
  } catch {
    return [];
  }
}

function writeLocalScores(entries: LocalScoreEntry[]): void {
  try {
    localStorage.setItem(LS_LOCAL_LEADERBOARD, JSON.stringify(entries));
  } catch {
    // the local record is a fallback; losing it costs nothing else
  }
}

function localPlace(entries: LocalScoreEntry[], walletName: string): ScoreResult {
  const sorted = [...entries].sort((a, b) => num(b.score) - num(a.score));
  const index = sorted.findIndex((e) => e.walletName === walletName);
  return index < 0 ? { rank: 1, score: 0 } : { rank: index + 1, score: num(sorted[index].score) };
}

function recordLocalScore(entry: ScoreEntry, now: number): LocalScoreEntry[] {
  const entries = readLocalScores();
  const score = entry.totalTaps + entry.streak * 10;
  const existing = entries.find((e) => e.walletName === entry.walletName);
  if (existing) {
    existing.totalTaps = Math.max(num(existing.totalTaps), entry.totalTaps);
    existing.streak = entry.streak;
    existing.score = Math.max(num(existing.score), score);
    existing.updatedAt = now;
  } else {
    entries.push({ walletName: entry.walletName, totalTaps: entry.totalTaps, streak: entry.streak, score, updatedAt: now });
  }
  writeLocalScores(entries);
  return entries;
}

function query(params: Record<string, string | number | undefined>): string {
  const parts = Object.entries(params)
    .filter(([, v]) => v !== undefined && v !== '')
    .map(([k, v]) => `${encodeURIComponent(k)}=${encodeURIComponent(String(v))}`);
  return parts.length ? `?${parts.join('&')}` : '';
}

export function createApiService(deps: Partial<ApiServiceDeps> = {}) {
  const d: ApiServiceDeps = {
    fetch: (input, init) => fetch(input, init),
    apiBase: getApiBase,
    now: () => Date.now(),
    ...deps,
  };

  async function request(path: string, method: 'GET' | 'POST' = 'GET', body?: unknown): Promise<Json> {
    const url = `${d.apiBase()}${path}`;
    const res = await d.fetch(url, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) {
      let message = `API error ${res.status} at ${url}`;
      try {
        const parsed = asObject(JSON.parse(await res.text()));
        if (typeof parsed.error === 'string') message = parsed.error;
      } catch {
        // no JSON error text: keep the status line
      }
      throw new Error(message);
    }
    const contentType = res.headers.get('content-type') ?? '';
    if (!contentType.includes('application/json')) {
      throw new Error(`API error: expected JSON but got "${contentType}" from ${url}`);
    }
    return asObject(await res.json());
  }

  return {
    request,

    async submitScore(entry: ScoreEntry): Promise<ScoreResult> {
      const local = recordLocalScore(entry, d.now());
      try {
        const r = await request('/scores', 'POST', entry);
        return { rank: num(r.rank, 1), score: num(r.score) };
      } catch (err) {
        console.warn('[api] submitScore failed, answering from the local record:', err);
        return localPlace(local, entry.walletName);
      }
    },

    async fetchHours(wallet: string, minerAddress?: string): Promise<HoursBalance> {
      const r = await request(`/hours/balance${query({ wallet, minerAddress: minerAddress || undefined })}`);
      return {
        balance: num(r.balance),
        totalEarned: num(r.totalEarned),
        earnedToday: num(r.earnedToday),
        dailyRemaining: num(r.dailyRemaining),
        dailyCapResetAt: num(r.dailyCapResetAt),
        isWhitelisted: bool(r.isWhitelisted),
      };
    },

    async earnHours(wallet: string, hours: number, source: string, minerAddress: string): Promise<EarnResult> {
      try {
        const r = await request('/hours/earn', 'POST', { wallet, hours, source, minerAddress });
        return { earned: num(r.earned), dailyRemaining: num(r.dailyRemaining) };
      } catch (err) {
        console.error('[api] earnHours failed:', err);
        return { earned: 0, dailyRemaining: 0 };
      }
    },

    async miningStart(wallet: string, minerAddress: string): Promise<MiningStartResult> {
      try {
        const r = await request('/hours/mining-start', 'POST', { wallet, minerAddress });
        return { ok: bool(r.ok), isWhitelisted: bool(r.isWhitelisted), balance: num(r.balance, -1) };
      } catch (err) {
        console.warn('[api] miningStart failed:', err);
        return { ok: true, isWhitelisted: false, balance: -1 };
      }
    },

    async dailyLogin(wallet: string): Promise<DailyLoginResult> {
      try {
        const r = await request('/hours/daily-login', 'POST', { wallet });
        const out: DailyLoginResult = {
          ok: bool(r.ok),
          alreadyClaimedToday: bool(r.alreadyClaimedToday),
          miningStreak: num(r.miningStreak),
          bonusHours: num(r.bonusHours),
          unlockedThemes: list(r.unlockedThemes).filter((x): x is string => typeof x === 'string'),
          isMilestone: bool(r.isMilestone),
        };
        if (typeof r.balance === 'number' && Number.isFinite(r.balance)) out.balance = r.balance;
        return out;
      } catch (err) {
        console.error('[api] dailyLogin failed:', err);
        return { ok: false, alreadyClaimedToday: false, miningStreak: 0, bonusHours: 0, unlockedThemes: [] };
      }
    },

    async miningStop(wallet: string, minerAddress: string): Promise<{ balance: number }> {
      const r = await request('/hours/mining-stop', 'POST', { wallet, minerAddress });
      return { balance: num(r.balance, -1) };
    },

    async fetchLeadersV2(options: LeadersOptions = {}): Promise<LeadersResult> {
      const period = options.period ?? 'all';
      const metric = options.metric ?? 'taps';
      const limit = options.limit ?? 50;
      try {
        const r = await request(`/leaders${query({ period, metric, limit, wallet: options.wallet })}`);
        return {
          entries: list(r.entries).map((e) => {
            const o = asObject(e);
            const entry: LeaderEntry = {
              rank: num(o.rank),
              walletName: text(o.walletName),
              value: num(o.value),
              taps: num(o.taps),
              hoursTotal: num(o.hoursTotal),
              streak: num(o.streak),
            };
            if (o.torqBalance !== undefined) entry.torqBalance = num(o.torqBalance);
            return entry;
          }),
          myRank: typeof r.myRank === 'number' ? r.myRank : null,
          myValue: typeof r.myValue === 'number' ? r.myValue : null,
          period: text(r.period) || period,
          metric: text(r.metric) || metric,
          updatedAt: typeof r.updatedAt === 'number' || typeof r.updatedAt === 'string' ? r.updatedAt : d.now(),
        };
      } catch (err) {
        console.warn('[api] fetchLeadersV2 failed:', err);
        return { entries: [], myRank: null, myValue: null, period, metric, updatedAt: d.now() };
      }
    },

    async fetchGameChampions(): Promise<GameChampionsResult> {
      try {
        const r = await request('/leaders/games');
        return {
          games: list(r.games).map((g) => {
            const o = asObject(g);
            return {
              gameId: text(o.gameId),
              gameName: text(o.gameName),
              metric: text(o.metric),
              champions: list(o.champions).map((c) => {
                const x = asObject(c);
                return { rank: num(x.rank), walletName: text(x.walletName), value: num(x.value) };
              }),
            };
          }),
          cached: bool(r.cached),
          updatedAt: typeof r.updatedAt === 'number' || typeof r.updatedAt === 'string' ? r.updatedAt : d.now(),
        };
      } catch (err) {
        console.warn('[api] fetchGameChampions failed:', err);
        return { games: [], cached: false, updatedAt: d.now() };
      }
    },

    async fetchPayouts(wallet: string): Promise<{ payouts: Payout[] }> {
      try {
        const r = await request(`/leaders/payouts${query({ wallet })}`);
        return {
          payouts: list(r.payouts).map((p) => {
            const o = asObject(p);
            return {
              id: typeof o.id === 'number' ? o.id : text(o.id),
              rank: num(o.rank),
              metric: text(o.metric),
              periodKind: text(o.periodKind),
              periodStart: text(o.periodStart),
              hoursAwarded: num(o.hoursAwarded),
            };
          }),
        };
      } catch (err) {
        console.warn('[api] fetchPayouts failed:', err);
        return { payouts: [] };
      }
    },

    /** `ok` false when the server never confirmed; `balance` is the hour bank after the rewards, when told. */
    async acknowledgePayouts(
      wallet: string,
      ids: Array<string | number>,
    ): Promise<{ ok: boolean; acknowledged: number; balance: number | null }> {
      try {
        const r = await request('/leaders/payouts/ack', 'POST', { wallet, ids });
        return { ok: true, acknowledged: num(r.acknowledged), balance: num(r.balance, -1) >= 0 ? num(r.balance) : null };
      } catch (err) {
        console.warn('[api] acknowledgePayouts failed:', err);
        return { ok: false, acknowledged: 0, balance: null };
      }
    },
  };
}

export type ApiService = ReturnType<typeof createApiService>;

export const apiService: ApiService = createApiService();
