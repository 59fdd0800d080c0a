// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import { clearRuns, collapse, COLOURS, findMoves, findRuns, gem, goalFor, hasMove, MOVES_PER_LEVEL, newBoard, resolve, shuffleBoard, swap } from './rules.js';

/** Board from rows of letters: A-F colours, '.' empty. */
const board = (...rows) => rows.map((row) => [...row].map((c) => (c === '.' ? null : gem(c.charCodeAt(0) - 65))));
const letters = (b) => b.map((row) => row.map((g) => (g ? String.fromCharCode(65 + g.colour) : '.')).join(''));
/** Refill colours that never match the fixtures' A-C. */
const filler = () => {
  let i = 0;
  return () => 3 + (i++ % 3);
};

describe('gem-swap match detection', () => {
  it.each([
    ['three across', ['AAAB', 'BCBC', 'CBCB', 'BCBC'], [[[0, 0], [1, 0], [2, 0]]]],
    ['three down', ['ABCB', 'ACBC', 'ABCB', 'CBCB'], [[[0, 0], [0, 1], [0, 2]]]],
    ['a line of four is one run', ['BAAAA', 'CBCBC', 'BCBCB'], [[[1, 0], [2, 0], [3, 0], [4, 0]]]],
    ['two in a row is no match', ['AABA', 'BCBC', 'CBCB'], []],
    ['empty cells break a line', ['AA.A', 'BCBC', 'CBCB'], []],
    ['an L gives two runs', ['ABCB', 'ACBC', 'AAAB'], [[[0, 2], [1, 2], [2, 2]], [[0, 0], [0, 1], [0, 2]]]],
  ])('%s', (_name, rows, expected) => {
    expect(findRuns(board(...rows)).map((r) => r.cells)).toEqual(expected);
  });
});

describe('gem-swap clears, specials and cascades', () => {
  it('four in a line leave a line gem where the player moved it', () => {
    const start = board('BAAAA', 'CBCBC', 'BCBCB');
    const result = clearRuns(start, findRuns(start), [[2, 0]]);
    expect(result.cleared).toBe(4);
    expect(result.board[0][2]).toEqual(gem(0, 'row'));
    expect(letters(result.board)[0]).toBe('B.A..');
  });

  it('leaves the special gem where the match formed, also when it formed at the cell the gem left', () => {
    // B at (0,0) dragged down to (0,1): the A coming up completes the line at (0,0)
    const start = board('BAAA', 'ACBC', 'CBCB');
    const after = swap(start, [0, 0], [0, 1]);
    const result = clearRuns(after, findRuns(after), [[0, 1], [0, 0]]);
    expect(result.board[0][0]).toEqual(gem(0, 'row'));
  });

  it('an L shape leaves a bomb at the corner', () => {
    const start = board('ABCB', 'ACBC', 'AAAB');
    const result = clearRuns(start, findRuns(start));
    expect(result.board[2][0]).toEqual(gem(0, 'bomb'));
  });

  it('a matched line gem takes its whole row, a bomb its neighbours', () => {
    const line = board('AAAC', 'BCBB', 'CBCA');
    line[0][1] = gem(0, 'row');
    expect(clearRuns(line, findRuns(line)).cleared).toBe(4);
    const bomb = board('BCBC', 'AAAB', 'CBCB');
    bomb[1][1] = gem(0, 'bomb');
    expect(clearRuns(bomb, findRuns(bomb)).cleared).toBe(9);
  });

  it('gems fall into the gaps and new ones come from the top', () => {
    const { board: fallen, falls } = collapse(board('AB', '.C', '.B'), () => 4);
    expect(letters(fallen)).toEqual(['EB', 'EC', 'AB']);
    expect(falls.map((row) => row[0])).toEqual([2, 2, 2]);
    expect(falls.map((row) => row[1])).toEqual([0, 0, 0]);
  });

  it('a clear that lines up the gems falling into it is a second wave, paid double', () => {
    const start = board(
      'BCD',
      'AAA', // wave 1
      'BDC',
      'BCD', // the B falling from the top completes BBB down the first column: wave 2
    );
    const result = resolve(start, filler());
    expect(result.waves).toBe(2);
    expect(result.score).toBe(3 * 10 * 1 + 3 * 10 * 2);
    expect(findRuns(result.board)).toEqual([]);
  });

  it('a still board resolves to itself', () => {
    const still = board('ABC', 'BCA', 'CAB');
    expect(resolve(still, filler())).toMatchObject({ board: still, score: 0, waves: 0 });
  });
});

describe('gem-swap moves and shuffles', () => {
  it.each([
    ['a swap that completes three across', ['AABA', 'BCAC', 'CBCB'], true],
    ['no swap makes three', ['ABAB', 'CDCD', 'BABA', 'DCDC'], false],
  ])('%s', (_name, rows, expected) => {
    expect(hasMove(board(...rows))).toBe(expected);
  });

  it('finds the swaps that match', () => {
    expect(findMoves(board('AABA', 'BCAC', 'CBCB'))).toContainEqual([[2, 0], [2, 1]]);
  });

  it('new and shuffled boards never start with a match and always have a move', () => {
    for (let seed = 1; seed <= 60; seed += 1) {
      const random = createRandom(seed);
      const fresh = newBoard(random);
      expect(findRuns(fresh)).toEqual([]);
      expect(hasMove(fresh)).toBe(true);
      const shuffled = shuffleBoard(fresh, random);
      expect(findRuns(shuffled)).toEqual([]);
      expect(hasMove(shuffled)).toBe(true);
      expect(shuffled.flat().map((g) => g.colour).sort()).toEqual(fresh.flat().map((g) => g.colour).sort());
    }
  });

  it('a board without moves is shuffled into one that has one', () => {
    const stuck = board('ABAB', 'CDCD', 'BABA', 'DCDC');
    const shuffled = shuffleBoard(stuck, createRandom(5));
    expect(hasMove(shuffled)).toBe(true);
    expect(findRuns(shuffled)).toEqual([]);
  });
});

describe('gem-swap level goals', () => {
  // A player making any matching move at random, twenty moves a level: the curve must let them climb.
  function levelsByRandomPlay(seed) {
    const random = createRandom(seed);
    let board = newBoard(random);
    let level = 1;
    for (let move = 0, score = 0; move < MOVES_PER_LEVEL; move += 1) {
      if (!hasMove(board)) board = shuffleBoard(board, random);
      const [a, b] = random.pick(findMoves(board));
      const result = resolve(swap(board, a, b), () => random.int(COLOURS), [b, a]);
      board = result.board;
      score += result.score;
      if (score >= goalFor(level)) {
        level += 1;
        score = 0;
        move = -1;
        board = newBoard(random);
      }
    }
    return level - 1;
  }

  it('random play clears the first levels, and every goal stays within reach of the moves', () => {
    const levels = Array.from({ length: 8 }, (_, i) => levelsByRandomPlay(i + 1));
    expect(Math.min(...levels)).toBeGreaterThanOrEqual(1);
    expect(levels.reduce((a, b) => a + b, 0) / levels.length).toBeGreaterThanOrEqual(2);
    for (let level = 2; level <= 10; level += 1) expect(goalFor(level) / goalFor(level - 1)).toBeLessThan(1.4);
  }, 30_000);
});
