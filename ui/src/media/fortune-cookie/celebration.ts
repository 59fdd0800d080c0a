import { type ConfettiBurst, celebrateWith } from '../confetti-bursts';

/** The three bursts of the cookie: a fountain in the middle, then one from each side. */
export const COOKIE_BURSTS: readonly ConfettiBurst[] = [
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

/** The cookie's celebration. */
export function celebrate(): Promise<void> {
  return celebrateWith(COOKIE_BURSTS);
}
