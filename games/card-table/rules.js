// Hold'em rules that decide money: the value of a hand and the split of the pot into side pots.
// Cards are two-letter strings: rank (2-9, T, J, Q, K, A) then suit (s, h, d, c).

export const CATEGORIES = [
  'high-card', 'pair', 'two-pair', 'three-of-a-kind', 'straight', 'flush', 'full-house', 'four-of-a-kind', 'straight-flush',
];

const RANKS = '23456789TJQKA';
const rankOf = (card) => RANKS.indexOf(card[0]) + 2;

/** Highest card of the best straight in `ranks` (distinct, any order), the ace also counting low; 0 if none. */
function straightHigh(ranks) {
  const present = new Set(ranks);
  if (present.has(14)) present.add(1);
  for (let high = 14; high >= 5; high--) {
    let run = 0;
    while (run < 5 && present.has(high - run)) run++;
    if (run === 5) return high;
  }
  return 0;
}

/**
 * The best five-card hand among 5 to 7 cards, as [category index, tie-break ranks…]; compare two with
 * `compareHands`.
 */
export function evaluateHand(cards) {
  const bySuit = new Map();
  const count = new Map();
  for (const card of cards) {
    const rank = rankOf(card);
    bySuit.set(card[1], [...(bySuit.get(card[1]) ?? []), rank]);
    count.set(rank, (count.get(rank) ?? 0) + 1);
  }
  const flushRanks = [...bySuit.values()].find((ranks) => ranks.length >= 5)?.sort((a, b) => b - a);
  if (flushRanks) {
    const high = straightHigh(flushRanks);
    if (high) return [8, high];
  }
  // Ranks grouped by how many of each, larger groups first, then higher ranks.
  const groups = [...count.entries()].sort((a, b) => b[1] - a[1] || b[0] - a[0]);
  const kickers = (used, n) => groups.map(([rank]) => rank).filter((rank) => !used.includes(rank)).sort((a, b) => b - a).slice(0, n);
  const [first, second] = groups;
  if (first[1] === 4) return [7, first[0], ...kickers([first[0]], 1)];
  if (first[1] === 3 && second && second[1] >= 2) return [6, first[0], second[0]];
  if (flushRanks) return [5, ...flushRanks.slice(0, 5)];
  const straight = straightHigh([...count.keys()]);
  if (straight) return [4, straight];
  if (first[1] === 3) return [3, first[0], ...kickers([first[0]], 2)];
  if (first[1] === 2 && second && second[1] === 2) return [2, first[0], second[0], ...kickers([first[0], second[0]], 1)];
  if (first[1] === 2) return [1, first[0], ...kickers([first[0]], 3)];
  return [0, ...kickers([], 5)];
}

/** Positive when hand `a` beats `b`, negative when it loses, 0 for a tie. */
export function compareHands(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const d = (a[i] ?? 0) - (b[i] ?? 0);
    if (d) return d;
  }
  return 0;
}

/**
 * Main pot and side pots from what each seat put in this hand: [{ amount, eligible: seat ids }], main
 * pot first. A folded seat's chips stay in the pots it paid into, but it can win none of them.
 */
export function buildPots(contributions) {
  const pots = [];
  const levels = [...new Set(contributions.filter((c) => !c.folded && c.amount > 0).map((c) => c.amount))].sort((a, b) => a - b);
  let below = 0;
  for (const level of levels) {
    const amount = contributions.reduce((sum, c) => sum + Math.max(0, Math.min(c.amount, level) - below), 0);
    const eligible = contributions.filter((c) => !c.folded && c.amount >= level).map((c) => c.seat);
    if (amount > 0) pots.push({ amount, eligible });
    below = level;
  }
  // Folded chips above the last live level (a fold after a larger bet) go to the last pot.
  const rest = contributions.reduce((sum, c) => sum + Math.max(0, c.amount - below), 0);
  if (rest > 0 && pots.length) pots[pots.length - 1].amount += rest;
  return pots;
}

/**
 * Chips won by each seat: every pot goes to the best hands among its eligible seats, split evenly; odd
 * chips go one each to the winners in `seatOrder` (first left of the button first).
 */
export function awardPots(pots, hands, seatOrder) {
  const won = new Map();
  for (const { amount, eligible } of pots) {
    let best = [];
    for (const seat of eligible) {
      const d = best.length ? compareHands(hands.get(seat), hands.get(best[0])) : 1;
      if (d > 0) best = [seat];
      else if (d === 0) best.push(seat);
    }
    const share = Math.floor(amount / best.length);
    let odd = amount - share * best.length;
    for (const seat of [...best].sort((a, b) => seatOrder.indexOf(a) - seatOrder.indexOf(b))) {
      won.set(seat, (won.get(seat) ?? 0) + share + (odd-- > 0 ? 1 : 0));
    }
  }
  return won;
}
