// The computer players: each decision weighs the hand's chance of winning (a small sampled estimate
// against the seats still in) against the price of staying in, with a style and a little noise on top.
import { contenders, legalActions, potTotal } from './betting.js';
import { DECK } from './hand.js';
import { compareHands, evaluateHand } from './rules.js';

/**
 * raiseAt: how many times its fair share of the pot the hand must be worth to bet or raise;
 * callAt: how generously the pot odds are read; bluff: chance of betting a weak hand when checked to;
 * noise: random swing of the estimate; size: bet sizes as parts of the pot.
 */
export const STYLES = {
  steady: { raiseAt: 1.7, callAt: 1.15, bluff: 0.06, noise: 0.05, size: [0.5, 0.85] },
  bold: { raiseAt: 1.3, callAt: 0.9, bluff: 0.2, noise: 0.1, size: [0.6, 1.2] },
};

// About 600 hands evaluated per decision whatever the table size: a few milliseconds at most.
const samplesAgainst = (opponents) => Math.max(80, Math.min(200, Math.round(600 / (opponents + 1))));

/**
 * Share of the pot `hole` wins on average against `opponents` random hands, once the board is complete
 * (ties split), over `samples` random deals of what is not yet seen.
 */
export function estimateEquity(hole, board, opponents, random, samples = samplesAgainst(opponents)) {
  const seen = new Set([...hole, ...board]);
  const unseen = DECK.filter((card) => !seen.has(card));
  const missing = 5 - board.length;
  const needed = missing + opponents * 2;
  let share = 0;
  for (let n = 0; n < samples; n++) {
    // Partial shuffle: only the first `needed` cards are drawn.
    for (let i = 0; i < needed; i++) {
      const j = i + random.int(unseen.length - i);
      [unseen[i], unseen[j]] = [unseen[j], unseen[i]];
    }
    const fullBoard = missing ? [...board, ...unseen.slice(0, missing)] : board;
    const mine = evaluateHand([...hole, ...fullBoard]);
    let ties = 1;
    let beaten = false;
    for (let o = 0; o < opponents && !beaten; o++) {
      const at = missing + o * 2;
      const d = compareHands(mine, evaluateHand([unseen[at], unseen[at + 1], ...fullBoard]));
      if (d < 0) beaten = true;
      else if (d === 0) ties += 1;
    }
    if (!beaten) share += 1 / ties;
  }
  return share / samples;
}

/**
 * The action of the seat to act in `betting`, holding `hole` with `board` on the table.
 * @returns {{ type: 'fold' | 'check' | 'call' | 'raise' | 'all-in', to?: number }}
 */
export function chooseAction(betting, hole, board, style, random) {
  const legal = legalActions(betting);
  const seat = betting.seats[betting.toAct];
  const opponents = Math.max(1, contenders(betting).length - 1);
  const pot = potTotal(betting);
  const equity = estimateEquity(hole, board, opponents, random) + random.range(-style.noise, style.noise);
  const worth = equity * (opponents + 1); // 1 = an even share of the pot
  const odds = legal.call / (pot + legal.call);

  const bluffing = legal.check && opponents <= 2 && random.next() < style.bluff;
  if (legal.raise && (worth >= style.raiseAt || bluffing)) {
    const [least, most] = style.size;
    const unit = betting.smallBlind;
    const to = betting.currentBet + Math.round(((pot + legal.call) * random.range(least, most)) / unit) * unit;
    // A raise that would leave little behind is better made all-in.
    if (to >= legal.raise.max * 0.6 || legal.raise.min === legal.raise.max) {
      if (worth >= style.raiseAt * 1.2 || legal.raise.max - seat.bet <= pot) return { type: 'all-in' };
    } else {
      return { type: 'raise', to: Math.max(legal.raise.min, to) };
    }
  }
  if (legal.check) return { type: 'check' };
  return equity * style.callAt >= odds ? { type: 'call' } : { type: 'fold' };
}
