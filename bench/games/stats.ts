// Order statistics for the games benches.

/** The value at fraction `p` of an ascending list (NaN for an empty one). */
export const percentile = (sorted: number[], p: number): number =>
  sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] ?? NaN;

export const median = (values: number[]): number => percentile([...values].sort((a, b) => a - b), 0.5);
