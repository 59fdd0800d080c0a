import type { Options } from 'canvas-confetti';

type Fire = (options: Options) => unknown;

export interface CelebrationClock {
  setTimeout(fn: () => void, ms: number): unknown;
}

/** The three bursts of the cookie: a fountain in the middle, then one from each side. */
export const COOKIE_BURSTS: ReadonlyArray<{ delayMs: number; options: Options }> = [
  {
    delayMs: 0,
    options: {
      particleCount: 120,
      spread: 90,
      origin: { x: 0.5, y: 0.35 },
      startVelocity: 55,
      ticks: 200,
      colors: ['#BEFF06', '#FFD700', '#FF6B6B', '#00D4FF', '#FF9BFF', '#FFFFFF'],
    },
  },
  {
    delayMs: 150,
    options: { particleCount: 60, angle: 60, spread: 55, origin: { x: 0, y: 0.6 }, colors: ['#BEFF06', '#FFD700', '#FFFFFF'] },
  },
  {
    delayMs: 300,
    options: { particleCount: 60, angle: 120, spread: 55, origin: { x: 1, y: 0.6 }, colors: ['#BEFF06', '#FF6B6B', '#00D4FF'] },
  },
];

export function fireBursts(fire: Fire, clock: CelebrationClock = { setTimeout: (fn, ms) => setTimeout(fn, ms) }): void {
  for (const { delayMs, options } of COOKIE_BURSTS) {
    if (delayMs === 0) fire(options);
    else clock.setTimeout(() => fire(options), delayMs);
  }
}

/** Loads the confetti routine on first use; it is not needed before the first cookie. */
export async function celebrate(): Promise<void> {
  const { default: confetti } = await import('canvas-confetti');
  fireBursts(confetti);
}
