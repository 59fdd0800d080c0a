/** The current UTC date as year-month-day. */
export function todayDateString(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
