import type { LeaderEntry, Payout } from '../../mining';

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
const whole = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });
const upToTwo = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 });

export const formatWhole = (value: unknown): string => whole.format(Math.round(finite(value)));

export function formatMetric(metric: MetricId, value: unknown): string {
  const n = finite(value);
  if (metric === 'hours') return n.toFixed(1);
  if (metric === 'torq') return upToTwo.format(n);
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
  if (metric !== 'hours' && finite(entry.hoursTotal) > 0) parts.push(`${finite(entry.hoursTotal).toFixed(1)}${t('leaders.hoursShort')}`);
  if (metric !== 'streak' && finite(entry.streak) > 0) parts.push(`${formatWhole(entry.streak)}${t('leaders.daysShort')}`);
  return parts.join(' · ');
}

export const MEDALS = ['🥇', '🥈', '🥉'];
export const rankMark = (rank: number): string => MEDALS[rank - 1] ?? `#${rank}`;

const METRIC_WORDS: Record<string, string> = { taps: 'тапам', hours: 'часам', torq: 'TORQ', streak: 'стрику' };
const PERIOD_WORDS: Record<string, string> = { weekly: 'недели', monthly: 'месяца' };

/** One line of the payouts banner; Russian only. */
export function payoutLine(p: Payout): string {
  const metric = Object.hasOwn(METRIC_WORDS, p.metric) ? METRIC_WORDS[p.metric] : p.metric;
  const period = Object.hasOwn(PERIOD_WORDS, p.periodKind) ? PERIOD_WORDS[p.periodKind] : p.periodKind;
  return `#${p.rank} по ${metric} (${period} от ${p.periodStart}) — +${p.hoursAwarded}ч`;
}

export const payoutTotal = (payouts: Payout[]): number =>
  payouts.reduce((sum, p) => sum + (Number.isFinite(p.hoursAwarded) ? p.hoursAwarded : 0), 0);

/** Games known to the hub: glyph and what their board counts. */
export const GAME_INFO: Readonly<Record<string, { glyph: string; description: string }>> = {
  'blade-rush': { glyph: '⚔', description: 'Score · per match' },
  'block-stack': { glyph: '▢', description: 'Best · marathon' },
  'gem-swap': { glyph: '⊞', description: 'Total score' },
  'orbit-guard': { glyph: '★', description: 'Score · marathon' },
  'tile-merge': { glyph: '2', description: 'Best · endless' },
  'sea-grid': { glyph: '⚓', description: 'Score · daily vs AI' },
  'king-board': { glyph: '♛', description: 'ELO · vs AI' },
  'trivia-run': { glyph: '?', description: 'Score · solo EN' },
  'card-table': { glyph: '♠', description: 'Hands played · NLHE' },
};

export function gameInfo(gameId: string, serverMetric: string): { glyph: string; description: string } {
  return Object.hasOwn(GAME_INFO, gameId) ? GAME_INFO[gameId] : { glyph: '▶', description: serverMetric };
}
