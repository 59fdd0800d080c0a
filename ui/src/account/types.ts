export interface MiningKeys {
  public: string;
  secret: string;
  deep_link: string;
}

export interface AuthUser {
  /** Trimmed, lower case. */
  walletName: string;
  minerAddress: string;
  miningKeys: MiningKeys | null;
  isAuthorized: boolean;
  /** ms since the Unix epoch, or null. */
  activatedAt: number | null;
  /** Only set for a play-only user. */
  isGuest?: boolean;
}

export interface StreakInfo {
  currentDays: number;
  /** UTC year-month-day, or empty. */
  lastActiveDate: string;
  longestStreak: number;
}

export interface WalletRecord {
  id: string;
  user: AuthUser;
  streak: StreakInfo;
  savedAt: number;
}

export interface SessionRecord {
  id: string;
  walletName: string;
  startedAt: number;
  durationMs: number;
  taps: number;
  savedAt: number;
}
