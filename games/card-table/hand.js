// One hand of hold'em from the deal to the payout: hole cards, the board street by street, the betting
// of betting.js, and at the end the pots of rules.js paid to the best hands (or to the last seat left).
import { act, contenders, nextStreet, roundOver, startBetting } from './betting.js';
import { awardPots, buildPots, compareHands, evaluateHand } from './rules.js';

export const DECK = [...'23456789TJQKA'].flatMap((rank) => [...'shdc'].map((suit) => rank + suit));

const BOARD_CARDS = { flop: 3, turn: 1, river: 1 };

/**
 * @typedef {{ betting: import('./betting.js').Betting, holes: (string[] | null)[], board: string[],
 *   deck: string[], result: Result | null }} Hand
 * @typedef {{ showdown: boolean, won: number[], returned: number[], shown: number[],
 *   values: (number[] | null)[], best: (string[] | null)[], stacks: number[] }} Result
 *   won: chips each seat takes from the pots; returned: the part of that which was its own bet nobody
 *   called; shown: seats whose cards are turned up; values: evaluated hands of the shown seats; best:
 *   the five cards that make each shown hand; stacks: every seat's chips after the payout.
 */

/** Deals two cards to every seat with chips, from the top of `deck` (already shuffled), and posts the blinds. */
export function dealHand({ stacks, button, smallBlind, bigBlind, deck }) {
  const betting = startBetting({ stacks, button, smallBlind, bigBlind });
  const rest = [...deck];
  const holes = betting.seats.map((s) => (s.out ? null : rest.splice(0, 2)));
  return { betting, holes, board: [], deck: rest, result: null };
}

/** The seat to act plays `action` (see betting.js `act`). */
export const playAction = (hand, action) => ({ ...hand, betting: act(hand.betting, action) });

/** True when this street's betting is done and the hand waits for `advance`. */
export const waitingToAdvance = (hand) => !hand.result && roundOver(hand.betting);

/**
 * After a finished betting round: pays the last seat left, or deals the next street, or after the river
 * (or with every seat but one all-in, once the board is out) shows the hands down and pays the pots.
 */
export function advance(hand) {
  if (!waitingToAdvance(hand)) return hand;
  const live = contenders(hand.betting);
  if (live.length === 1) return { ...hand, result: settle(hand, live, false) };
  const betting = nextStreet(hand.betting);
  if (betting.street === 'showdown') return { ...hand, betting, result: settle(hand, live, true) };
  const count = BOARD_CARDS[betting.street];
  return { ...hand, betting, board: [...hand.board, ...hand.deck.slice(0, count)], deck: hand.deck.slice(count) };
}

/** Seats in payout order for odd chips: the first seat left of the button first. */
function seatOrder(seats, button) {
  return seats.map((_, i) => (button + 1 + i) % seats.length);
}

function settle(hand, live, showdown) {
  const { seats, button } = hand.betting;
  const pots = buildPots(seats.map((s, seat) => ({ seat, amount: s.paid, folded: s.out || s.folded })));
  const values = seats.map((_, seat) => (showdown && live.includes(seat) ? evaluateHand([...hand.holes[seat], ...hand.board]) : null));
  const hands = new Map(live.map((seat) => [seat, values[seat] ?? [0]]));
  const awarded = awardPots(pots, hands, seatOrder(seats, button));
  const won = seats.map((_, seat) => awarded.get(seat) ?? 0);
  const returned = seats.map((s, seat) => Math.max(0, s.paid - Math.max(0, ...seats.filter((_, o) => o !== seat).map((o) => o.paid))));
  const best = values.map((value, seat) => value && bestFive([...hand.holes[seat], ...hand.board], value));
  return { showdown, won, returned, shown: showdown ? live : [], values, best, stacks: seats.map((s, seat) => s.stack + won[seat]) };
}

/** The five of these seven cards that make the hand worth `value` (to light them at the showdown). */
function bestFive(cards, value) {
  for (let a = 0; a < cards.length; a++) {
    for (let b = a + 1; b < cards.length; b++) {
      const five = cards.filter((_, i) => i !== a && i !== b);
      if (compareHands(evaluateHand(five), value) === 0) return five;
    }
  }
  return cards.slice(0, 5);
}
