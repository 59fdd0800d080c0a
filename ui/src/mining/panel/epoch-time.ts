// Epoch timing shown by the mining panel.
import { fill, t as currentText, type TextFn } from '../../base/i18n';

/** 2200-01-01 00:00:00 UTC in seconds: anything beyond is not a time in seconds. */
const LIMIT = 7_258_118_400n;

export const MINING_EPOCH_SECONDS = 330;

/**
 * The chain's epoch start in Unix seconds; values in milliseconds or nanoseconds are scaled down.
 * Zero means the chain has none yet: counting from 1970 would show an epoch long over.
 */
export function normaliseEpochStart(value: bigint | null | undefined): bigint | null {
  if (value === null || value === undefined || value <= 0n) return null;
  if (value > LIMIT && value < LIMIT * 1000n) return value / 1000n;
  if (value >= LIMIT * 1000n) {
    const seconds = value / 1_000_000_000n;
    return seconds > LIMIT ? null : seconds;
  }
  return value;
}

export interface EpochCountdown {
  /** "4:07", or "—" when not mining or the start is unknown. */
  text: string;
  /** 0 to 1. */
  progress: number;
}

export function epochCountdown(start: bigint | null, nowMs: number, mining: boolean): EpochCountdown {
  if (!mining || start === null) return { text: '—', progress: 0 };
  const elapsed = Math.max(0, Math.floor(nowMs / 1000) - Number(start));
  const remaining = Math.max(0, MINING_EPOCH_SECONDS - elapsed);
  return {
    text: `${Math.floor(remaining / 60)}:${String(remaining % 60).padStart(2, '0')}`,
    progress: Math.min(1, elapsed / MINING_EPOCH_SECONDS),
  };
}

/** "Dec 01, 10:25 AM", or the Russian form. */
export function formatEpochStart(start: bigint, locale = 'en'): string {
  return new Date(Number(start) * 1000).toLocaleString(locale === 'ru' ? 'ru-RU' : 'en-US', {
    month: 'short',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
  });
}

/** Time until the network's epoch resets: "now", "1h 5m", "4m 07s" or "42s" (in the language of `t`). */
export function formatResetIn(etaMs: number, nowMs: number, t: TextFn = currentText): string {
  const left = Math.floor((etaMs - nowMs) / 1000);
  if (left <= 0) return t('time.now');
  if (left >= 3600) return fill(t('time.hoursMinutes'), { h: Math.floor(left / 3600), m: Math.floor((left % 3600) / 60) });
  if (left >= 60) return fill(t('time.minutesSeconds'), { m: Math.floor(left / 60), s: String(left % 60).padStart(2, '0') });
  return fill(t('time.seconds'), { s: left });
}


/** The start the countdown runs from: the network's `epochStart`, the current 330 s mining epoch. */
export function countdownStart(data: { epochStart: bigint; epoch5mStart: bigint } | null): bigint | null {
  if (!data) return null;
  return normaliseEpochStart(data.epochStart);
}
