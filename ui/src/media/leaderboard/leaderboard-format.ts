import type { LeaderEntry, Payout } from '../../mining';
import { fill, numberLocale, t as currentText, useLocaleStore } from '../../base/i18n';

export type MetricId = 'taps' | 'hours' | 'torq' | 'streak';
export type PeriodId = 'all' | 'today' | 'week' | 'month';

export const PERIODS: ReadonlyArray<{ id: PeriodId; label: string }> = [
  { id: 'all', label: 'leaders.period.all' },
  { id: 'today', label: 'leaders.period.today' },
  { id: 'week', label: 'leaders.period.week' },
  { id: 'month', label: 'leaders.period.month' },
];

export const METRICS: ReadonlyArray<{ id: MetricId; label: string; unit: string }> = [
  { id: 'taps', label: 'leaders.metric.taps', unit: 'leaders.tapsShort' },
  { id: 'hours', label: 'leaders.metric.hours', unit: 'leaders.hoursShort' },
  { id: 'torq', label: 'leaders.metric.torq', unit: 'leaders.torqShort' },
  { id: 'streak', label: 'leaders.metric.streak', unit: 'leaders.daysShort' },
];

export const metricUnit = (metric: MetricId): string => METRICS.find((m) => m.id === metric)?.unit ?? '';

const finite = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
// In the reader's language; the views redraw when it changes.
const numbers = (options: Intl.NumberFormatOptions) => new Intl.NumberFormat(numberLocale(useLocaleStore.getState().locale), options);

export const formatWhole = (value: unknown): string => numbers({ maximumFractionDigits: 0 }).format(Math.round(finite(value)));

export function formatMetric(metric: MetricId, value: unknown): string {
  const n = finite(value);
  if (metric === 'hours') return numbers({ minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(n);
  if (metric === 'torq') return numbers({ maximumFractionDigits: 2 }).format(n);
  return formatWhole(n);
}

/** The selected metric's figure of an entry. */
export function entryValue(entry: LeaderEntry, metric: MetricId): number {
  if (metric === 'taps') return finite(entry.taps);
  if (metric === 'hours') return finite(entry.hoursTotal);
  if (metric === 'streak') return finite(entry.streak);
  return finite(entry.value);
}

/** The other metrics above zero, for the row's second line. */
export function secondLine(entry: LeaderEntry, metric: MetricId, t: (key: string) => string): string {
  const parts: string[] = [];
  if (metric !== 'taps' && finite(entry.taps) > 0) parts.push(`${formatWhole(entry.taps)} ${t('leaders.tapsShort')}`);
  if (metric !== 'hours' && finite(entry.hoursTotal) > 0) parts.push(`${formatMetric('hours', entry.hoursTotal)}${t('leaders.hoursShort')}`);
  if (metric !== 'streak' && finite(entry.streak) > 0) parts.push(`${formatWhole(entry.streak)}${t('leaders.daysShort')}`);
  return parts.join(' · ');
}

export const MEDALS = ['🥇', '🥈', '🥉'];
export const rankMark = (rank: number): string => MEDALS[rank - 1] ?? `#${rank}`;

const PAYOUT_METRICS = new Set(['taps', 'hours', 'torq', 'streak']);
const PAYOUT_PERIODS = new Set(['weekly', 'monthly']);

/** One line of the payouts banner; an unknown metric or period kind is shown as it came. */
export function payoutLine(p: Payout, t: (key: string) => string = currentText): string {
  const metric = PAYOUT_METRICS.has(p.metric) ? t(`leaders.payoutMetric.${p.metric}`) : p.metric;
  const period = PAYOUT_PERIODS.has(p.periodKind) ? t(`leaders.payoutPeriod.${p.periodKind}`) : p.periodKind;
  return fill(t('leaders.payoutLine'), { rank: p.rank, metric, period, start: p.periodStart, hours: p.hoursAwarded });
}

export const payoutTotal = (payouts: Payout[]): number =>
  payouts.reduce((sum, p) => sum + (Number.isFinite(p.hoursAwarded) ? p.hoursAwarded : 0), 0);

/** Games known to the hub: glyph; what their board counts is the text "leaders.game.{id}". */
export const GAME_INFO: Readonly<Record<string, { glyph: string }>> = {
  'blade-rush': { glyph: '⚔' },
  'block-stack': { glyph: '▢' },
  'gem-swap': { glyph: '⊞' },
  'orbit-guard': { glyph: '★' },
  'tile-merge': { glyph: '2' },
  'sea-grid': { glyph: '⚓' },
  'king-board': { glyph: '♛' },
  'trivia-run': { glyph: '?' },
  'card-table': { glyph: '♠' },
  'three-line': { glyph: '⋯' },
  'slide-grid': { glyph: '▦' },
  'star-tap': { glyph: '☆' },
};

// Games whose cover art ships with the app (art/pictures.mjs renders them into brand-kit-game/).
const PACKAGED_ART = new Set([
  'blade-rush', 'block-stack', 'card-table', 'gem-swap', 'king-board', 'orbit-guard', 'sea-grid', 'slide-grid', 'three-line', 'tile-merge', 'trivia-run',
]);

export interface GameInfo {
  glyph: string;
  description: string;
  /** A picture of the game, when there is one: its packaged cover, else the catalog's icon. */
  art: string | null;
}

export function gameInfo(gameId: string, serverMetric: string, catalogIcon?: string, t: (key: string) => string = currentText): GameInfo {
  const known = Object.hasOwn(GAME_INFO, gameId);
  const art = PACKAGED_ART.has(gameId) ? `/brand-kit-game/${gameId}.webp` : catalogIcon || null;
  return {
    glyph: known ? GAME_INFO[gameId].glyph : '▶',
    description: known ? t(`leaders.game.${gameId}`) : serverMetric,
    art,
  };
}
