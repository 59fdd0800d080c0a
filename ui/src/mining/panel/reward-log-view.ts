import type { AuthUser } from '../../account';
import { fill, t as currentText, type TextFn } from '../../base/i18n';
import type { RewardLogEntry } from '../engine';
import type { ChainData } from '../quill-engine';

export type EntryKind = 'verified' | 'unconfirmed' | 'pending' | 'error';

export function classifyEntry(entry: RewardLogEntry): EntryKind {
  if (entry.status === 'error') return 'error';
  if (entry.tapSum5m === undefined) return 'pending';
  return entry.tapSum5m > 0n ? 'verified' : 'unconfirmed';
}

export interface RewardLogSummary {
  verified: RewardLogEntry[];
  counts: Record<EntryKind, number>;
}

/** The log is newest first; so is the verified list. */
export function summariseRewardLog(log: readonly RewardLogEntry[]): RewardLogSummary {
  const counts: Record<EntryKind, number> = { verified: 0, unconfirmed: 0, pending: 0, error: 0 };
  const verified: RewardLogEntry[] = [];
  for (const entry of log) {
    const kind = classifyEntry(entry);
    counts[kind] += 1;
    if (kind === 'verified') verified.push(entry);
  }
  return { verified, counts };
}

const BROKEN_WINDOW_MS = 300_000;

/**
 * Keys look unregistered: the chain credits nothing and every claim of the last five minutes failed,
 * at least three of them.
 */
export function keysLookBroken(
  user: AuthUser | null,
  chainData: ChainData | null,
  log: readonly RewardLogEntry[],
  nowMs: number,
): boolean {
  if (!user || user.isGuest || !user.miningKeys?.deep_link) return false;
  if (!chainData || chainData.tapSum5m !== 0n) return false;
  const recent = log.filter((e) => nowMs - e.at <= BROKEN_WINDOW_MS);
  return recent.filter((e) => e.status === 'error').length >= 3 && !recent.some((e) => e.status === 'success');
}

/** "42s ago", "5m ago", "2h ago" (in the language of `t`). */
export function formatAge(atMs: number, nowMs: number, t: TextFn = currentText): string {
  const s = Math.max(0, Math.floor((nowMs - atMs) / 1000));
  if (s < 60) return fill(t('time.secondsAgo'), { n: s });
  if (s < 3600) return fill(t('time.minutesAgo'), { n: Math.round(s / 60) });
  return fill(t('time.hoursAgo'), { n: Math.round(s / 3600) });
}

/** Local time as hh:mm:ss. */
export function formatClock(atMs: number): string {
  const d = new Date(atMs);
  return [d.getHours(), d.getMinutes(), d.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
}

