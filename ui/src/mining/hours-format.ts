import { formatFixedIn } from '../base/i18n';

/** Header chip: "∞", "1.5h", "15m" or "0h"; the header passes its localised units. */
export function formatHoursShort(
  hours: number,
  whitelisted: boolean,
  units: { hours?: string; minutes?: string; locale?: string } = {},
): string {
  const h = units.hours ?? 'h';
  const m = units.minutes ?? 'm';
  if (whitelisted) return '∞';
  if (hours >= 1) return `${formatFixedIn(units.locale ?? 'en', hours, 1)}${h}`;
  if (hours > 0) return `${Math.round(hours * 60)}${m}`;
  return `0${h}`;
}

/** The clipboard form of the balance. */
export function formatHoursLong(hours: number, whitelisted: boolean): string {
  if (whitelisted) return '∞ whitelisted';
  if (hours >= 1) return `${hours.toFixed(2)} hours`;
  if (hours > 0) return `${Math.round(hours * 60)} minutes`;
  return '0 hours';
}
