// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { act, blindSeats, legalActions, nextButton, nextStreet, startBetting } from './betting.js';
import { advance, DECK, dealHand, playAction, waitingToAdvance } from './hand.js';

const start = (stacks, button = 0) => startBetting({ stacks, button, smallBlind: 10, bigBlind: 20 });
const play = (hand, ...actions) => actions.reduce((h, a) => act(h, typeof a === 'string' ? { type: a } : a), hand);
const raise = (to) => ({ type: 'raise', to });

describe('blinds and turn order', () => {
  it.each([
    // stacks, button, small blind, big blind, first to act preflop, first to act after the flop
    ['heads-up: the button posts the small blind and acts first preflop, last after', [500, 500], 0, 0, 1, 0, 1],
    ['three-handed', [500, 500, 500], 0, 1, 2, 0, 1],
    ['six-handed', [500, 500, 500, 500, 500, 500], 2, 3, 4, 5, 3],
    ['busted seats are skipped', [500, 0, 500, 0, 500], 0, 2, 4, 0, 2],
    ['heads-up among busted seats', [0, 500, 0, 500], 3, 3, 1, 3, 1],
  ])('%s', (_name, stacks, button, small, big, firstPreflop, firstFlop) => {
    const hand = start(stacks, button);
    expect(blindSeats(hand.seats, button)).toEqual({ small, big });
    expect(hand.seats[small].bet).toBe(10);
    expect(hand.seats[big].bet).toBe(20);
    expect(hand.toAct).toBe(firstPreflop);
    const called = stacks.filter((s) => s > 0).reduce((h) => (h.toAct >= 0 ? act(h, { type: 'call' }) : h), hand);
    const checked = called.toAct >= 0 ? act(called, { type: 'check' }) : called; // the big blind's option
    expect(checked.toAct).toBe(-1);
    expect(nextStreet(checked).toAct).toBe(firstFlop);
  });

  it('gives the big blind its option after everyone limps', () => {
    const limped = play(start([500, 500, 500]), 'call', 'call');
    expect(limped.toAct).toBe(2);
    expect(legalActions(limped)).toEqual({ fold: false, check: true, call: 0, raise: { min: 40, max: 500 } });
  });

  it('moves the button to the next seat with chips', () => {
    expect(nextButton([100, 0, 0, 100], 0)).toBe(3);
    expect(nextButton([100, 0, 0, 100], 3)).toBe(0);
  });

  it('makes everyone owe the full big blind when the big blind is short', () => {
    const hand = start([500, 500, 7]);
    expect(hand.seats[2]).toMatchObject({ bet: 7, allIn: true });
    expect(legalActions(hand).call).toBe(20);
    // Once the others fold, the small blind already covers the all-in: nothing is left to decide.
    expect(act(hand, { type: 'fold' }).toAct).toBe(-1);
  });
});

describe('raises', () => {
  it.each([
    ['an open raise to 60 sets the next minimum to 100', [raise(60)], 100],
    ['a re-raise to 150 sets it to 240', [raise(60), raise(150)], 240],
    ['a raise below the minimum is raised to it', [raise(30)], 60],
    ['a call changes nothing', ['call'], 40],
  ])('%s', (_name, actions, nextMin) => {
    const hand = play(start([1000, 1000, 1000, 1000]), ...actions);
    expect(legalActions(hand).raise?.min).toBe(nextMin);
  });

  it('after the flop the smallest bet is the big blind and the smallest raise doubles the bet', () => {
    const flop = nextStreet(play(start([1000, 1000, 1000]), 'call', 'call', 'check'));
    expect(legalActions(flop).raise).toEqual({ min: 20, max: 980 });
    const bet = act(flop, raise(50));
    expect(bet.lastAction).toEqual({ seat: 1, type: 'bet', amount: 50 });
    expect(legalActions(bet).raise?.min).toBe(100);
  });

  it('lets a short stack go all-in below the minimum raise', () => {
    const hand = play(start([1000, 1000, 90, 1000]), raise(60), 'call', 'call'); // the big blind has 70 behind
    expect(hand.toAct).toBe(2);
    expect(legalActions(hand).raise).toEqual({ min: 90, max: 90 });
  });

  it('does not reopen the betting for seats that acted when an all-in raise is short', () => {
    // Seat 1 bets 100 after the flop, seat 2 calls, seat 0 moves all-in for 150: 50 more is not a full raise.
    const flop = nextStreet(play(start([170, 1000, 1000], 0), 'call', 'call', 'check'));
    const shoved = play(flop, raise(100), 'call', 'all-in');
    expect(shoved.seats[0]).toMatchObject({ allIn: true, bet: 150 });
    expect(shoved.toAct).toBe(1);
    expect(legalActions(shoved)).toMatchObject({ call: 50, raise: null });
    const called = act(shoved, { type: 'raise', to: 400 }); // asked to raise anyway: it calls
    expect(called.seats[1].bet).toBe(150);
    expect(legalActions(called)).toMatchObject({ call: 50, raise: null });
    expect(act(called, { type: 'call' }).toAct).toBe(-1);
  });

  it('reopens the betting once short all-ins add up to a full raise', () => {
    // 100 bet, all-in to 150, all-in to 210: the first bettor faces 110 more, a full raise of 100.
    const flop = nextStreet(play(start([1000, 1000, 170, 230], 0), 'call', 'call', 'call', 'call', 'check'));
    const hand = play(flop, raise(100), 'all-in', 'all-in', 'call');
    expect(hand.toAct).toBe(1);
    expect(legalActions(hand)).toMatchObject({ call: 110, raise: { min: 310, max: 980 } });
  });

  it('does not offer a raise when every other seat is all-in', () => {
    const hand = play(start([300, 1000]), 'all-in');
    expect(legalActions(hand)).toEqual({ fold: true, check: false, call: 280, raise: null });
  });
});

// Cards dealt in seat order (two each), then flop, turn and river; the rest of the deck after them.
function stackedDeck(holes, board) {
  const top = [...holes.flat(), ...board];
  return [...top, ...DECK.filter((c) => !top.includes(c))];
}

function playHand(stacks, button, holes, board, actions) {
  let hand = dealHand({ stacks, button, smallBlind: 10, bigBlind: 20, deck: stackedDeck(holes, board) });
  const queue = [...actions];
  while (!hand.result) {
    if (waitingToAdvance(hand)) hand = advance(hand);
    else hand = playAction(hand, queue.shift() ?? { type: 'check' });
  }
  expect(queue).toEqual([]);
  return hand;
}

describe('whole hands', () => {
  const board = ['2c', '7d', '9h', 'Js', '3c'];

  it('gives the pot to the last seat left, without a showdown', () => {
    const hand = playHand([500, 500, 500], 0, [['As', 'Ah'], ['Kd', 'Kc'], ['2d', '3d']], board, [raise(100), { type: 'fold' }, { type: 'fold' }]);
    expect(hand.board).toEqual([]);
    expect(hand.result).toMatchObject({ showdown: false, shown: [], won: [130, 0, 0], stacks: [530, 490, 480] });
  });

  it('runs out the whole board when everyone is all-in', () => {
    const hand = playHand([200, 300, 400], 0, [['As', 'Ah'], ['Kd', 'Kc'], ['Qd', 'Qc']], board, [{ type: 'all-in' }, { type: 'all-in' }, { type: 'all-in' }]);
    expect(hand.board).toEqual(board);
    expect(hand.result.showdown).toBe(true);
    expect(hand.result.shown).toEqual([0, 1, 2]);
    // Aces win the 600 main pot, kings the 200 side pot; the 100 only the deep stack put in comes back.
    expect(hand.result.stacks).toEqual([600, 200, 100]);
    expect(hand.result.best[0]).toEqual(['As', 'Ah', '7d', '9h', 'Js']);
  });

  it('splits three all-ins into side pots, each won by the best hand that paid into it', () => {
    // Seats 0-2 all-in for 50, 120 and 300; seat 3 covers them and folds on the turn after seat 4 bets.
    // Seat 4 has the worst hand but the only one left in the last side pot.
    const holes = [['As', 'Ah'], ['Kd', 'Kc'], ['Qd', 'Qc'], ['Ts', 'Td'], ['4s', '5h']];
    const hand = playHand([50, 120, 300, 1000, 1000], 4, holes, board, [
      { type: 'all-in' }, // seat 2: 300
      { type: 'call' }, // seat 3: 300
      { type: 'call' }, // seat 4: 300
      { type: 'all-in' }, // seat 0: 50
      { type: 'all-in' }, // seat 1: 120
      { type: 'check' }, { type: 'check' }, // flop: seats 3, 4
      { type: 'check' }, raise(200), { type: 'fold' }, // turn: seat 3 checks, seat 4 bets, seat 3 folds
    ]);
    expect(hand.result.showdown).toBe(true);
    expect(hand.result.shown).toEqual([0, 1, 2, 4]);
    // Main pot 5×50 to the aces; 4×70 to the kings; 3×180 to the queens; seat 4's 200 bet comes back.
    expect(hand.result.won).toEqual([250, 280, 540, 0, 200]);
    expect(hand.result.returned).toEqual([0, 0, 0, 0, 200]);
    expect(hand.result.stacks).toEqual([250, 280, 540, 700, 700]);
  });
});
