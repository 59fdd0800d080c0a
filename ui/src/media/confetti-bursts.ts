import type { Options } from 'canvas-confetti';

/** One burst of a celebration, `delayMs` after the first. */
export interface ConfettiBurst {
  delayMs: number;
  options: Options;
}

type Fire = (options: Options) => unknown;

export interface BurstClock {
  setTimeout(fn: () => void, ms: number): unknown;
}

const pageClock: BurstClock = { setTimeout: (fn, ms) => setTimeout(fn, ms) };

/** Fires each burst at its delay; a burst that throws (no canvas) leaves the others. */
export function fireBursts(bursts: readonly ConfettiBurst[], fire: Fire, clock: BurstClock = pageClock): void {
  for (const { delayMs, options } of bursts) {
    const one = () => {
      try {
        void fire(options);
      } catch {
        // no canvas: the celebration is decoration only
      }
    };
    if (delayMs === 0) one();
    else clock.setTimeout(one, delayMs);
  }
}

/** Loads the confetti routine on first use (it is not needed before the first celebration), then fires. */
export async function celebrateWith(bursts: readonly ConfettiBurst[]): Promise<void> {
  const { default: confetti } = await import('canvas-confetti');
  fireBursts(bursts, confetti);
}
