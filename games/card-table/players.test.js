// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import { act, nextButton, nextStreet, startBetting } from './betting.js';
import { advance, DECK, dealHand, playAction, waitingToAdvance } from './hand.js';
import { chooseAction, estimateEquity, STYLES } from './players.js';

describe('estimateEquity', () => {
  it.each([
    // hole, board, opponents, expected share (published preflop figures, exact river results)
    ['aces heads-up before the flop', ['As', 'Ah'], [], 1, 0.85],
    ['seven-deuce heads-up before the flop', ['7c', '2d'], [], 1, 0.35],
    ['aces against four hands', ['As', 'Ah'], [], 4, 0.56],
    ['the nuts on the river', ['As', 'Ks'], ['Qs', 'Js', 'Ts', '2d', '3c'], 3, 1],
    ['a set against one flush draw out of many hands', ['9h', '9d'], ['9c', '5s', '2s'], 1, 0.9],
  ])('%s', (_name, hole, board, opponents, expected) => {
    expect(estimateEquity(hole, board, opponents, createRandom(5), 3000)).toBeCloseTo(expected, 1);
  });
});

describe('chooseAction', () => {
  // Seat 0 is the button of a three-handed table; seats 1 and 2 have moved all their chips in.
  const facingShoves = () => act(act(nextStreet(act(act(act(startBetting({ stacks: [1000, 1000, 1000], button: 0, smallBlind: 10, bigBlind: 20 }), { type: 'call' }), { type: 'call' }), { type: 'check' })), { type: 'all-in' }), { type: 'call' });
  const choices = (hole, board, style) =>
    new Set(Array.from({ length: 20 }, (_, seed) => chooseAction(facingShoves(), hole, board, STYLES[style], createRandom(seed)).type));

  it.each(['steady', 'bold'])('%s: calls off its stack with the nuts and folds air against two all-ins', (style) => {
    const board = ['Qs', 'Js', 'Ts', '2d', '3c'];
    expect(choices(['As', 'Ks'], board, style)).toEqual(new Set(['call']));
    expect(choices(['7c', '4h'], board, style)).toEqual(new Set(['fold']));
  });

  it('never folds when it can check', () => {
    const hand = nextStreet(act(act(act(startBetting({ stacks: [1000, 1000, 1000], button: 0, smallBlind: 10, bigBlind: 20 }), { type: 'call' }), { type: 'call' }), { type: 'check' }));
    for (let seed = 0; seed < 30; seed++) {
      expect(chooseAction(hand, ['7c', '2d'], ['Ah', 'Kd', 'Qc'], STYLES.bold, createRandom(seed)).type).not.toBe('fold');
    }
  });
});

describe('a table of computer players', () => {
  it('plays seeded tables to the end: every hand finishes, no chip is made or lost', () => {
    const random = createRandom(21);
    const styles = [STYLES.steady, STYLES.bold, STYLES.steady, STYLES.bold, STYLES.bold];
    for (let table = 0; table < 3; table++) {
      let stacks = [1000, 1000, 1000, 1000, 1000];
      let button = 0;
      for (let n = 0; n < 400 && stacks.filter((s) => s > 0).length > 1; n++) {
        const blind = 10 * 2 ** Math.floor(n / 25);
        let hand = dealHand({ stacks, button, smallBlind: blind, bigBlind: blind * 2, deck: random.shuffle([...DECK]) });
        for (let steps = 0; !hand.result; steps++) {
          expect(steps).toBeLessThan(200);
          const seat = hand.betting.toAct;
          hand = waitingToAdvance(hand) ? advance(hand) : playAction(hand, chooseAction(hand.betting, hand.holes[seat], hand.board, styles[seat], random));
        }
        expect(hand.result.stacks.reduce((a, b) => a + b, 0)).toBe(5000);
        stacks = hand.result.stacks;
        button = nextButton(stacks, button);
      }
      expect(stacks.filter((s) => s > 0)).toEqual([5000]);
    }
    // Up to 1,200 simulated hands: about 1.5 s on an idle core, several times that on a busy one.
  }, 30_000);
});
