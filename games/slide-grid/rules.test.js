// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import { hint, isSolvable, isSolved, shuffledBoard, slideFrom, solve, solvedBoard, SIZES, tileForDirection } from './rules.js';

/** Every board of an n × n puzzle reachable from the solved one, with its distance (breadth-first). */
const searched = new Map();
function distancesFromSolved(n) {
  if (searched.has(n)) return searched.get(n);
  const start = solvedBoard(n);
  const seen = new Map([[start.join(','), 0]]);
  let layer = [start];
  for (let d = 1; layer.length; d += 1) {
    const next = [];
    for (const tiles of layer) {
      for (const dir of ['up', 'down', 'left', 'right']) {
        const cell = tileForDirection(tiles, n, dir);
        if (cell < 0) continue;
        const moved = slideFrom(tiles, n, cell).tiles;
        const key = moved.join(',');
        if (!seen.has(key)) {
          seen.set(key, d);
          next.push(moved);
        }
      }
    }
    layer = next;
  }
  searched.set(n, seen);
  return seen;
}

describe('slide-grid solvability', () => {
  it.each([
    ['solved 3 × 3', [1, 2, 3, 4, 5, 6, 7, 8, 0], 3, true],
    ['two tiles swapped, 3 × 3', [2, 1, 3, 4, 5, 6, 7, 8, 0], 3, false],
    ['solved 4 × 4', solvedBoard(4), 4, true],
    ['14 and 15 swapped, 4 × 4', [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 0], 4, false],
    ['gap moved up one row, 4 × 4', [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 13, 14, 15, 12], 4, true],
  ])('%s', (_name, tiles, n, expected) => {
    expect(isSolvable(tiles, n)).toBe(expected);
  });

  it('agrees with a full search of the 2 × 2 and 3 × 3 puzzles', () => {
    for (const n of [2, 3]) {
      const reachable = distancesFromSolved(n);
      expect(reachable.size).toBe(n === 2 ? 12 : 181_440); // half of all orders
      const random = createRandom(11);
      for (let i = 0; i < 300; i += 1) {
        const tiles = random.shuffle(solvedBoard(n));
        expect(isSolvable(tiles, n)).toBe(reachable.has(tiles.join(',')));
      }
    }
  }, 60_000);

  it.each(SIZES)('every %i × %i shuffle is solvable and unsolved', (n) => {
    const random = createRandom(n);
    for (let i = 0; i < 500; i += 1) {
      const tiles = shuffledBoard(n, random);
      expect(isSolvable(tiles, n)).toBe(true);
      expect(isSolved(tiles)).toBe(false);
      expect([...tiles].sort((a, b) => a - b)).toEqual([...Array(n * n).keys()]);
    }
  });
});

describe('slide-grid moves', () => {
  it.each([
    ['the tile beside the gap', 7, [1, 2, 3, 4, 5, 6, 7, 0, 8], 1],
    ['a whole row towards the gap', 6, [1, 2, 3, 4, 5, 6, 0, 7, 8], 2],
    ['a whole column towards the gap', 2, [1, 2, 0, 4, 5, 3, 7, 8, 6], 2],
    ['a tile off the gap’s lines stays', 0, [1, 2, 3, 4, 5, 6, 7, 8, 0], 0],
  ])('%s', (_name, cell, expected, moved) => {
    const result = slideFrom(solvedBoard(3), 3, cell);
    expect(result.tiles).toEqual(expected);
    expect(result.moved).toBe(moved);
  });

  it('an arrow pushes the neighbour on the far side of the gap', () => {
    expect(tileForDirection(solvedBoard(3), 3, 'right')).toBe(7);
    expect(tileForDirection(solvedBoard(3), 3, 'down')).toBe(5);
    expect(tileForDirection(solvedBoard(3), 3, 'up')).toBe(-1);
  });
});

describe('slide-grid solver', () => {
  it('finds a shortest solution on 3 × 3 boards (checked against a full search)', () => {
    const distance = distancesFromSolved(3);
    const random = createRandom(3);
    for (let i = 0; i < 40; i += 1) {
      const start = shuffledBoard(3, random);
      const path = solve(start, 3);
      let tiles = start;
      for (const cell of path) tiles = slideFrom(tiles, 3, cell).tiles;
      expect(isSolved(tiles)).toBe(true);
      expect(path.length).toBe(distance.get(start.join(',')));
    }
  }, 60_000);

  it('solves the hardest 3 × 3 board in 31 moves', () => {
    expect(solve([8, 6, 7, 2, 5, 4, 3, 0, 1], 3)).toHaveLength(31);
  });
});

describe('slide-grid hint', () => {
  it('on 3 × 3, following the hints solves the board by a shortest route', () => {
    for (let seed = 1; seed <= 5; seed += 1) {
      let tiles = shuffledBoard(3, createRandom(seed));
      const shortest = solve(tiles, 3).length;
      let presses = 0;
      while (!isSolved(tiles)) {
        tiles = slideFrom(tiles, 3, hint(tiles, 3)).tiles;
        presses += 1;
      }
      expect(presses).toBe(shortest);
    }
  });

  it('on 5 × 5, answers at once with a neighbour of the gap, never the one undoing the last move', () => {
    const tiles = shuffledBoard(5, createRandom(9));
    const gap = tiles.indexOf(0);
    const first = hint(tiles, 5);
    expect([gap - 5, gap + 5, gap - 1, gap + 1]).toContain(first);
    const after = slideFrom(tiles, 5, first).tiles;
    expect(hint(after, 5, gap)).not.toBe(gap);
  });

  it('has nothing to say about a solved board', () => {
    expect(hint(solvedBoard(4), 4)).toBe(-1);
  });
});
