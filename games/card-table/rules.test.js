// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import { awardPots, buildPots, CATEGORIES, compareHands, evaluateHand } from './rules.js';

const hand = (text) => evaluateHand(text.split(' '));

describe('evaluateHand', () => {
  // Seven-card hands, each beating the next: every category, and the closest calls inside categories.
  const ladder = [
    ['royal flush', 'As Ks Qs Js Ts 2d 3c', 'straight-flush'],
    ['steel wheel', '5h 4h 3h 2h Ah Kd Kc', 'straight-flush'],
    ['quad kings, ace kicker', 'Kh Kd Kc Ks Ad 2c 3h', 'four-of-a-kind'],
    ['quad kings, queen kicker', 'Kh Kd Kc Ks Qd 2c 3h', 'four-of-a-kind'],
    ['aces full of twos', 'Ah Ad Ac 2s 2d 7c 9h', 'full-house'],
    ['kings full of queens from two trips', 'Kh Kd Kc Qs Qd Qc 9h', 'full-house'],
    ['ace-high flush', 'Ad Jd 9d 6d 3d Kh Kc', 'flush'],
    ['flush lost on the fifth card', 'Ad Jd 9d 6d 2d Kh Kc', 'flush'],
    ['broadway', 'Ah Kd Qc Js Td 2c 2h', 'straight'],
    ['six-high straight beats the wheel', '6h 5d 4c 3s 2d Ac Kh', 'straight'],
    ['wheel', '5h 4d 3c 2s Ad Kc Kh', 'straight'],
    ['trip sevens', '7h 7d 7c As Kd 2c 4h', 'three-of-a-kind'],
    ['aces and kings, queen kicker', 'Ah Ad Kc Ks Qd 2c 2h', 'two-pair'],
    ['aces and kings, jack kicker', 'Ah Ad Kc Ks Jd 2c 3h', 'two-pair'],
    ['pair of aces, kicker king', 'Ah Ad Kc 9s 7d 4c 2h', 'pair'],
    ['pair of aces, kicker queen', 'Ah Ad Qc 9s 7d 4c 2h', 'pair'],
    ['ace high', 'Ah Kd 9c 7s 5d 4c 2h', 'high-card'],
    ['king high', 'Kh Qd 9c 7s 5d 4c 2h', 'high-card'],
  ];

  it.each(ladder)('%s is a %s', (_name, cards, category) => {
    expect(CATEGORIES[hand(cards)[0]]).toBe(category);
  });

  it('orders the ladder strictly, best first', () => {
    for (let i = 1; i < ladder.length; i++) {
      expect(compareHands(hand(ladder[i - 1][1]), hand(ladder[i][1])), `${ladder[i - 1][0]} > ${ladder[i][0]}`).toBeGreaterThan(0);
    }
  });

  it.each([
    ['same straight, other suits', 'Ah Kd Qc Js Td 2c 3h', 'Ac Kh Qd Jc Ts 4d 5s'],
    ['board plays: sixth and seventh cards do not count', 'Ah Ad Kc Qs Jd 3c 2h', 'As Ac Kd Qh Jc 4d 3s'],
    ['a third pair is only a kicker', 'Ah Ad Kc Ks 5d 5c Qh', 'As Ac Kd Kh Qc 2d 3s'],
    ['flushes equal in all five', 'Ad Jd 9d 6d 3d', 'Ah Jh 9h 6h 3h'],
  ])('%s ties', (_name, a, b) => {
    expect(compareHands(hand(a), hand(b))).toBe(0);
  });
});

describe('evaluateHand on seven cards', () => {
  // The seven-card shortcuts (flush and straight found among extra cards, groups, kickers) must agree
  // with trying all 21 five-card hands.
  it('equals the best of its five-card hands on random deals', () => {
    const deck = [...'23456789TJQKA'].flatMap((rank) => [...'shdc'].map((suit) => rank + suit));
    const random = createRandom(16);
    for (let deal = 0; deal < 400; deal++) {
      const cards = random.shuffle([...deck]).slice(0, 7);
      let best = null;
      for (let skipA = 0; skipA < 7; skipA++) {
        for (let skipB = skipA + 1; skipB < 7; skipB++) {
          const five = evaluateHand(cards.filter((_, i) => i !== skipA && i !== skipB));
          if (!best || compareHands(five, best) > 0) best = five;
        }
      }
      expect(evaluateHand(cards), cards.join(' ')).toEqual(best);
    }
  });
});

describe('pots', () => {
  // Three all-ins of 51, 120 and 300, a caller with 300 and a seat that folded after paying 80.
  const contributions = [
    { seat: 'A', amount: 51 },
    { seat: 'B', amount: 120 },
    { seat: 'C', amount: 300 },
    { seat: 'D', amount: 300 },
    { seat: 'E', amount: 80, folded: true },
  ];

  it('builds a main pot and a side pot per all-in level, folded chips included', () => {
    expect(buildPots(contributions)).toEqual([
      { amount: 255, eligible: ['A', 'B', 'C', 'D'] },
      { amount: 236, eligible: ['B', 'C', 'D'] },
      { amount: 360, eligible: ['C', 'D'] },
    ]);
  });

  it.each([
    ['each all-in wins only the pots it paid into', { A: 'As Ah', B: 'Ks Kh', C: 'Qs Qh', D: '4c 6d' }, { A: 255, B: 236, C: 360 }],
    ['the biggest stack wins everything', { A: '2c 7d', B: '4c 6d', C: 'As Ah', D: '2s 7h' }, { C: 851 }],
    ['a tie splits the main pot, the odd chip to the first seat', { A: 'As Ah', B: 'Ad Ac', C: '2c 7d', D: '4c 6d' }, { A: 128, B: 363, C: 360 }],
  ])('%s', (_name, holes, expected) => {
    const board = 'Jd Tc 8s 5h 3d';
    const hands = new Map(Object.entries(holes).map(([seat, hole]) => [seat, hand(`${hole} ${board}`)]));
    const won = Object.fromEntries(awardPots(buildPots(contributions), hands, ['A', 'B', 'C', 'D', 'E']));
    expect(won).toEqual(expected);
    expect(Object.values(won).reduce((a, b) => a + b, 0)).toBe(851);
  });
});
