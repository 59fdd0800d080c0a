// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import { bestMoves, canChangeLevel, canOfferWager, computerMove, emptyBoard, freeCells, other, outcome, place } from './rules.js';

const board = (rows) => [...rows.replace(/\s/g, '')].map((c) => (c === '.' ? null : c));

describe('three-line results', () => {
  it.each([
    ['a row', 'XXX OO. ...', 'X'],
    ['a column', 'O.X O.X .OX', 'X'],
    ['a diagonal', 'OX. XO. X.O', 'O'],
    ['the other diagonal', '..O XO. OXX', 'O'],
    ['a full board without a line', 'XOX XOO OXX', 'draw'],
    ['a game still running', 'XO. ... ...', undefined],
  ])('%s', (_name, rows, winner) => {
    expect(outcome(board(rows))?.winner).toBe(winner);
  });
});

describe('three-line computer', () => {
  it.each([
    ['takes its own win before blocking', 'OO. XX. X..', 'O', [2]],
    ['blocks the one threat', 'XX. .O. ...', 'O', [2]],
    ['answers a corner opening with the centre', 'X.. ... ...', 'O', [4]],
  ])('hard %s', (_name, rows, mark, expected) => {
    expect(bestMoves(board(rows), mark)).toEqual(expected);
  });

  /**
   * Plays out every game the person could play against the hard level (every reply of theirs, and every
   * move the computer might pick among its best) and gives the results the person can reach.
   */
  function reachable(start, computer, toMove, results = new Set()) {
    const done = outcome(start);
    if (done) return results.add(done.winner === 'draw' ? 'draw' : done.winner === computer ? 'computer' : 'person');
    const moves = toMove === computer ? bestMoves(start, computer) : freeCells(start);
    for (const cell of moves) reachable(place(start, cell, toMove), computer, other(toMove), results);
    return results;
  }

  it.each([0, 1, 2, 3, 4, 5, 6, 7, 8])('hard never loses after the person opens on cell %i', (cell) => {
    expect(reachable(place(emptyBoard(), cell, 'X'), 'O', 'O').has('person')).toBe(false);
  });

  it('hard never loses when it opens, whatever its first move', () => {
    for (const cell of bestMoves(emptyBoard(), 'X')) {
      expect(reachable(place(emptyBoard(), cell, 'X'), 'X', 'O').has('person')).toBe(false);
    }
  });

  it('easy and normal always play a free cell', () => {
    const random = createRandom(5);
    for (const level of ['easy', 'normal']) {
      for (let game = 0; game < 50; game += 1) {
        let b = emptyBoard();
        let mark = 'X';
        while (!outcome(b)) {
          const cell = computerMove(b, mark, level, random);
          expect(b[cell]).toBeNull();
          b = place(b, cell, mark);
          mark = other(mark);
        }
      }
    }
  });
});

describe('three-line wager and level', () => {
  const match = { level: 'normal', gameNo: 1, personMarked: false, finished: false, duel: 'off' };
  it.each([
    ['before the first mark', {}, true, true],
    ['at the hard level: no wager, the level may change', { level: 'hard' }, false, true],
    ['after the first mark', { personMarked: true }, false, false],
    ['in the second game', { gameNo: 2 }, false, true],
    ['while the wager is asked', { duel: 'asking' }, false, false],
    ['once the wager stands, for the whole match', { duel: 'on', gameNo: 3 }, false, false],
    ['after a refused wager', { duel: 'refused' }, true, true],
  ])('%s: wager %s, level change %s', (_name, change, wager, level) => {
    expect(canOfferWager({ ...match, ...change })).toBe(wager);
    expect(canChangeLevel({ ...match, ...change })).toBe(level);
  });
});
