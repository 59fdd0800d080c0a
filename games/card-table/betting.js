// No-limit betting: blinds, whose turn it is, what each seat may do, when a betting round is over.
// A hand's betting state is a plain object; every function returns a new one, so a hand can be
// replayed, tested and drawn without surprises.

export const STREETS = ['preflop', 'flop', 'turn', 'river'];

/**
 * @typedef {{ stack: number, bet: number, paid: number, out: boolean, folded: boolean, allIn: boolean,
 *   acted: boolean, faced: number }} Seat
 *   bet: chips in front of the seat this street; paid: chips put in this hand; out: not dealt in (no chips);
 *   faced: the bet the seat answered when it last acted (decides whether a later short raise reopens it).
 * @typedef {{ seats: Seat[], button: number, smallBlind: number, bigBlind: number, street: string,
 *   currentBet: number, minRaise: number, toAct: number, lastAction: { seat: number, type: string, amount: number } | null }} Betting
 */

const clone = (hand) => ({ ...hand, seats: hand.seats.map((s) => ({ ...s })) });

/** The next seat after `from`, clockwise, that passes `test`; -1 when none does. */
function nextSeat(seats, from, test) {
  for (let i = 1; i <= seats.length; i++) {
    const seat = (from + i) % seats.length;
    if (test(seats[seat], seat)) return seat;
  }
  return -1;
}

const dealtIn = (s) => !s.out;
const canAct = (s) => !s.out && !s.folded && !s.allIn;
const owesAction = (hand) => (s) => canAct(s) && (!s.acted || s.bet < hand.currentBet);

/** Seats still in the hand (not folded). */
export const contenders = (hand) => hand.seats.flatMap((s, i) => (!s.out && !s.folded ? [i] : []));

/** The seat to get the button next: the next one clockwise that still has chips. */
export const nextButton = (stacks, button) => nextSeat(stacks.map((stack) => ({ stack })), button, (s) => s.stack > 0);

/** Small and big blind seats: heads-up the button posts the small blind. */
export function blindSeats(seats, button) {
  const playing = seats.filter(dealtIn).length;
  const small = playing === 2 ? button : nextSeat(seats, button, dealtIn);
  return { small, big: nextSeat(seats, small, dealtIn) };
}

function put(seat, amount) {
  const chips = Math.min(amount, seat.stack);
  seat.stack -= chips;
  seat.bet += chips;
  seat.paid += chips;
  if (seat.stack === 0) seat.allIn = true;
  return chips;
}

/**
 * Deals in every seat with chips, posts the blinds (a short stack posts what it has) and gives the turn to
 * the seat after the big blind. `button` must be a seat with chips.
 */
export function startBetting({ stacks, button, smallBlind, bigBlind }) {
  const seats = stacks.map((stack) => ({ stack, bet: 0, paid: 0, out: stack <= 0, folded: false, allIn: false, acted: false, faced: 0 }));
  const blinds = blindSeats(seats, button);
  put(seats[blinds.small], smallBlind);
  put(seats[blinds.big], bigBlind);
  // Everyone owes the full big blind even when the big blind could not post all of it.
  const hand = { seats, button, smallBlind, bigBlind, street: 'preflop', currentBet: bigBlind, minRaise: bigBlind, toAct: -1, lastAction: null };
  return { ...hand, toAct: turnAfter(hand, blinds.big) };
}

/** Who acts after `from`, or -1 when the betting round is over. */
function turnAfter(hand, from) {
  const able = hand.seats.filter(canAct);
  const live = hand.seats.filter((s) => !s.out && !s.folded);
  // Alone against all-ins (or alone at all) and already covering them: nobody is left to bet against.
  if (live.length <= 1) return -1;
  if (able.length === 1 && live.every((s) => s === able[0] || s.bet <= able[0].bet)) return -1;
  return nextSeat(hand.seats, from, owesAction(hand));
}

/**
 * What the seat to act may do: `fold` and `check` (booleans), `call` (chips it costs, 0 when there is
 * nothing to call; less than owed when that is all the seat has), and `raise` ({ min, max } totals to
 * raise the bet to, `max` being all-in) or null when the seat may not raise.
 */
export function legalActions(hand) {
  const seat = hand.seats[hand.toAct];
  if (!seat) return { fold: false, check: false, call: 0, raise: null };
  const owed = hand.currentBet - seat.bet;
  const others = hand.seats.some((s, i) => i !== hand.toAct && canAct(s));
  // A seat that already acted may raise again only when it faces at least a full raise since then:
  // short all-in raises do not reopen the betting.
  const reopened = !seat.acted || hand.currentBet - seat.faced >= hand.minRaise;
  const max = seat.bet + seat.stack;
  const raise = others && reopened && seat.stack > owed ? { min: Math.min(hand.currentBet + hand.minRaise, max), max } : null;
  return { fold: owed > 0, check: owed <= 0, call: owed > 0 ? Math.min(owed, seat.stack) : 0, raise };
}

/**
 * Plays the seat's action: { type: 'fold' | 'check' | 'call' } or { type: 'raise', to } (the bet's new
 * total, clamped into the legal range) or { type: 'all-in' } (a raise when it can be, else a call).
 * An action the seat may not take is played as the nearest legal one: check when fold is pointless,
 * call when a raise is not allowed.
 */
export function act(hand, action) {
  const legal = legalActions(hand);
  if (hand.toAct < 0) return hand;
  const next = clone(hand);
  const seat = next.seats[hand.toAct];
  let type = action.type;
  if (type === 'all-in') type = legal.raise ? 'raise' : legal.call ? 'call' : 'check';
  if (type === 'raise' && !legal.raise) type = legal.call ? 'call' : 'check';
  if (type === 'fold' && !legal.fold) type = 'check';
  if (type === 'check' && !legal.check) type = 'call';

  let amount = 0;
  if (type === 'fold') seat.folded = true;
  if (type === 'call') amount = put(seat, legal.call);
  if (type === 'raise') {
    const to = action.type === 'all-in' ? legal.raise.max : Math.max(legal.raise.min, Math.min(legal.raise.max, Math.round(action.to ?? 0)));
    const increase = to - next.currentBet;
    amount = put(seat, to - seat.bet);
    if (increase >= next.minRaise) next.minRaise = increase; // a full raise sets the next minimum
    next.currentBet = to;
  }
  seat.acted = true;
  seat.faced = next.currentBet;
  const shown = seat.allIn && type !== 'fold' ? 'all-in' : type === 'raise' && hand.currentBet === 0 ? 'bet' : type;
  next.lastAction = { seat: hand.toAct, type: shown, amount };
  next.toAct = turnAfter(next, hand.toAct);
  return next;
}

/** True when nobody has a decision to make this street. */
export const roundOver = (hand) => hand.toAct < 0;

/** True when at most one seat can still bet: the rest of the board is dealt without betting. */
export const bettingClosed = (hand) => hand.seats.filter(canAct).length <= 1;

/** The next street: bets stay in the pot, the first seat left of the button acts. */
export function nextStreet(hand) {
  const next = clone(hand);
  next.street = STREETS[STREETS.indexOf(hand.street) + 1] ?? 'showdown';
  for (const seat of next.seats) Object.assign(seat, { bet: 0, acted: false, faced: 0 });
  next.currentBet = 0;
  next.minRaise = hand.bigBlind;
  next.lastAction = null;
  next.toAct = next.street === 'showdown' || bettingClosed(next) ? -1 : turnAfter(next, hand.button);
  return next;
}

/** Chips in the middle and in front of the seats. */
export const potTotal = (hand) => hand.seats.reduce((sum, s) => sum + s.paid, 0);
