// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import { canMove, createMergeGame, newBoard, slide, slideLine, spawn } from './rules.js';

describe('tile-merge slideLine', () => {
  it.each([
    // each tile merges at most once per move
    [[2, 2, 2, 2], [4, 4, 0, 0], 8],
    [[4, 4, 8, 0], [8, 8, 0, 0], 8],
    // pairs form from the side the tiles move towards
    [[2, 2, 2, 0], [4, 2, 0, 0], 4],
    [[0, 2, 0, 2], [4, 0, 0, 0], 4],
    [[2, 4, 2, 4], [2, 4, 2, 4], 0],
    [[8, 0, 0, 8], [16, 0, 0, 0], 16],
    [[0, 0, 0, 0], [0, 0, 0, 0], 0],
  ])('%j → %j (+%i)', (input, line, gained) => {
    expect(slideLine(input)).toMatchObject({ line, gained });
  });
});

describe('tile-merge slide', () => {
  const board = [
    2, 2, 4, 0,
    0, 0, 0, 0,
    2, 0, 0, 0,
    2, 0, 0, 4,
  ];
  it.each([
    ['left', [4, 4, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 4, 0, 0], 4],
    ['right', [0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 4], 4],
    ['up', [4, 2, 4, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], 4],
    ['down', [0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 2, 4, 4], 4],
  ])('%s', (direction, expected, gained) => {
    const result = slide(board, direction);
    expect(result.board).toEqual(expected);
    expect(result.gained).toBe(gained);
    expect(result.moved).toBe(true);
  });

  it('reports where merged tiles landed and leaves the input untouched', () => {
    const copy = board.slice();
    expect(slide(board, 'left').merged).toEqual([0]);
    expect(board).toEqual(copy);
  });

  it('a move that changes nothing is not a move', () => {
    expect(slide([2, 4, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], 'left').moved).toBe(false);
  });
});

describe('tile-merge game over', () => {
  it.each([
    ['full board without equal neighbours', [2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 4, 2, 4, 2], false],
    ['full board with an equal pair in a column', [2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 2, 8, 16, 32], true],
    ['one empty cell', [2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 4, 2, 4, 0], true],
  ])('%s', (_name, board, movable) => {
    expect(canMove(board)).toBe(movable);
  });
});

describe('tile-merge spawning', () => {
  it('starts with two tiles of 2 or 4 and fills only empty cells', () => {
    const board = newBoard(createRandom(7));
    const tiles = board.filter((v) => v !== 0);
    expect(tiles).toHaveLength(2);
    tiles.forEach((v) => expect([2, 4]).toContain(v));
    const full = new Array(16).fill(2);
    expect(spawn(full, createRandom(1))).toBe(-1);
  });
});

describe('tile-merge undo', () => {
  it('gives back the same tile when the move is played again', () => {
    for (let seed = 1; seed <= 20; seed += 1) {
      const random = createRandom(seed);
      const game = createMergeGame(random);
      const direction = ['left', 'right', 'up', 'down'].find((d) => slide(game.board, d).moved);
      game.move(direction);
      const first = [...game.board];
      expect(game.undo()).toBe(true);
      game.move(direction);
      expect(game.board).toEqual(first);
    }
  });

  it('undoes one move only, score included', () => {
    const game = createMergeGame(createRandom(3));
    const start = [...game.board];
    const direction = ['left', 'right', 'up', 'down'].find((d) => slide(game.board, d).moved);
    game.move(direction);
    expect(game.undo()).toBe(true);
    expect(game.undo()).toBe(false);
    expect(game.board).toEqual(start);
    expect(game.score).toBe(0);
  });
});
