import { type ConfettiBurst, celebrateWith } from '../confetti-bursts';

const BURSTS: readonly ConfettiBurst[] = [
  {
    delayMs: 0,
    options: {
      particleCount: 150,
      spread: 100,
      origin: { x: 0.5, y: 0.4 },
      startVelocity: 50,
      ticks: 250,
      colors: ['#ff3eb5', '#ffd23e', '#beff06', '#ff5fa1', '#00fff0', '#FFFFFF'],
    },
  },
  {
    delayMs: 200,
    options: { particleCount: 80, angle: 60, spread: 55, origin: { x: 0, y: 0.6 }, colors: ['#ff3eb5', '#ffd23e', '#beff06'] },
  },
  {
    delayMs: 400,
    options: { particleCount: 80, angle: 120, spread: 55, origin: { x: 1, y: 0.6 }, colors: ['#ff3eb5', '#00fff0', '#FFFFFF'] },
  },
];

/** The gift's celebration; a failure to start it never stops the gift. */
export function fireGiftConfetti(): Promise<void> {
  return celebrateWith(BURSTS).catch(() => {});
}
