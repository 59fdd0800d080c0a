// Seeded random source (mulberry32): the same seed gives the same game, which automatic play, tests and
// benchmarks rely on.

/** @typedef {{ next(): number, snapshot(): number, restore(at: number): void, int(n: number): number, range(min: number, max: number): number, pick<T>(items: T[]): T, shuffle<T>(items: T[]): T[] }} Random */

/** @param {number} seed @returns {Random} */
export function createRandom(seed) {
  let state = seed >>> 0 || 0x9e3779b9;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    /** where the sequence stands; `restore` goes back there, so the same draws come again */
    snapshot: () => state,
    restore(at) {
      state = at >>> 0;
    },
    /** whole number in [0, n) */
    int: (n) => Math.floor(next() * n),
    range: (min, max) => min + next() * (max - min),
    pick: (items) => items[Math.floor(next() * items.length)],
    /** shuffles in place (Fisher–Yates) and returns the array */
    shuffle(items) {
      for (let i = items.length - 1; i > 0; i -= 1) {
        const j = Math.floor(next() * (i + 1));
        [items[i], items[j]] = [items[j], items[i]];
      }
      return items;
    },
  };
}

/** A fresh seed for a person's game (automatic play passes its own). */
export function randomSeed() {
  const bytes = new Uint32Array(1);
  crypto.getRandomValues(bytes);
  return bytes[0];
}
