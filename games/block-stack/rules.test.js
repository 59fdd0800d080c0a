// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import {
  cellsOf, clearLines, collides, createBag, dropPosition, emptyBoard, gravityStep, HEIGHT, HIDDEN_ROWS, KINDS, levelFor, linePoints, lock,
  rotate, spawnPiece, WIDTH,
} from './rules.js';

const sorted = (cells) => cells.map(([x, y]) => `${x},${y}`).sort();

describe('block-stack rotation', () => {
  it.each([
    // open well: the first kick (no offset) applies
    ['T turns right about its centre', { kind: 'T', rotation: 0, x: 3, y: 5 }, 1, { rotation: 1, x: 3, y: 5 }],
    ['T turns left', { kind: 'T', rotation: 0, x: 3, y: 5 }, -1, { rotation: 3, x: 3, y: 5 }],
    // vertical I against the left wall kicks two columns right when laid flat
    ['I kicks off the left wall', { kind: 'I', rotation: 1, x: -2, y: 5 }, 1, { rotation: 2, x: 0, y: 5 }],
    // vertical I against the right wall kicks left
    ['I kicks off the right wall', { kind: 'I', rotation: 3, x: 8, y: 5 }, -1, { rotation: 2, x: 6, y: 5 }],
    // T resting on the floor kicks up a row to turn
    ['T kicks up off the floor', { kind: 'T', rotation: 0, x: 3, y: HEIGHT - 2 }, 1, { rotation: 1, x: 2, y: HEIGHT - 3 }],
    ['O never moves when turned', { kind: 'O', rotation: 0, x: 4, y: 5 }, 1, { rotation: 0, x: 4, y: 5 }],
  ])('%s', (_name, piece, turn, expected) => {
    const board = emptyBoard();
    expect(collides(board, piece)).toBe(false);
    expect(rotate(board, piece, turn)).toMatchObject(expected);
  });

  it('four quarter turns come back to the same cells, for every piece', () => {
    for (const kind of KINDS) {
      const piece = { ...spawnPiece(kind), y: 8 };
      let turned = piece;
      for (let i = 0; i < 4; i += 1) turned = rotate(emptyBoard(), turned, 1);
      expect(sorted(cellsOf(turned))).toEqual(sorted(cellsOf(piece)));
    }
  });

  it('a turn with every kick blocked is refused', () => {
    const piece = { kind: 'T', rotation: 0, x: 3, y: 10 };
    const board = emptyBoard().map((row) => row.map(() => 1));
    for (const [x, y] of cellsOf(piece)) board[y][x] = 0;
    expect(rotate(board, piece, 1)).toBeNull();
  });
});

describe('block-stack line clears', () => {
  it('removes full rows and drops the rows above', () => {
    let board = emptyBoard();
    board[HEIGHT - 1] = new Array(WIDTH).fill(2);
    board[HEIGHT - 2] = new Array(WIDTH).fill(3);
    board[HEIGHT - 3][0] = 5;
    board[HEIGHT - 4] = new Array(WIDTH).fill(4);
    const result = clearLines(board);
    expect(result.cleared).toBe(3);
    expect(result.board[HEIGHT - 1][0]).toBe(5);
    expect(result.board.slice(0, HEIGHT - 1).flat().every((c) => c === 0)).toBe(true);
    expect(result.board).toHaveLength(HEIGHT);
  });

  it('a dropped I completes the bottom row', () => {
    const board = emptyBoard();
    for (let x = 0; x < WIDTH - 4; x += 1) board[HEIGHT - 1][x] = 1;
    const piece = dropPosition(board, { kind: 'I', rotation: 0, x: 6, y: 0 });
    expect(piece.y).toBe(HEIGHT - 2);
    expect(clearLines(lock(board, piece)).cleared).toBe(1);
  });
});

describe('block-stack scoring and levels', () => {
  it.each([
    [1, 1, 100], [2, 1, 300], [3, 1, 500], [4, 1, 800], [4, 3, 2400], [2, 5, 1500], [0, 7, 0],
  ])('%i lines on level %i score %i', (lines, level, points) => {
    expect(linePoints(lines, level)).toBe(points);
  });

  it.each([[0, 1], [9, 1], [10, 2], [25, 3], [150, 16]])('%i lines → level %i', (lines, level) => {
    expect(levelFor(lines)).toBe(level);
  });
});

describe('block-stack bag', () => {
  it('each run of seven holds every piece once', () => {
    const next = createBag(createRandom(11));
    for (let run = 0; run < 3; run += 1) {
      expect(Array.from({ length: 7 }, next).sort()).toEqual(KINDS.slice().sort());
    }
  });
});

describe('block-stack spawning', () => {
  it.each(KINDS)('%s appears in the visible rows at once', (kind) => {
    const piece = spawnPiece(kind, emptyBoard());
    for (const [, y] of cellsOf(piece)) expect(y).toBeGreaterThanOrEqual(HIDDEN_ROWS);
    for (const [, y] of cellsOf(piece)) expect(y).toBeLessThan(HIDDEN_ROWS + 2);
  });

  it('rises into the hidden rows over a high stack, and finds no room over a full top', () => {
    const board = emptyBoard();
    for (let y = HIDDEN_ROWS; y < HEIGHT; y += 1) board[y][4] = 1;
    const raised = spawnPiece('T', board);
    expect(raised).not.toBeNull();
    expect(Math.max(...cellsOf(raised).map(([, y]) => y))).toBeLessThan(HIDDEN_ROWS);
    for (let y = 0; y < HEIGHT; y += 1) board[y][4] = 1;
    expect(spawnPiece('T', board)).toBeNull();
  });
});

describe('block-stack gravity', () => {
  const every = 1; // a row a second (level 1)
  const dt = 1 / 60;
  it('a piece slid off a ledge falls one row at a time, not the rows its wait on the ledge paid for', () => {
    const board = emptyBoard();
    for (let x = 0; x < 4; x += 1) board[10][x] = 1; // a ledge on the left
    let piece = { kind: 'O', rotation: 0, x: 0, y: 8 }; // resting on it
    let timing = { fall: 0, lockTimer: 0 };
    for (let i = 0; i < 25; i += 1) ({ piece, ...timing } = gravityStep(board, piece, timing, dt, every, 0.5)); // ~0.4 s on the ledge
    expect(piece.y).toBe(8);
    piece = { ...piece, x: 4 }; // slid off
    const next = gravityStep(board, piece, timing, dt, every, 0.5);
    expect(next.piece.y).toBe(8);
    expect(next.lock).toBe(false);
  });

  it.each([
    ['falls a row once a row’s time has gathered', 61, 1],
    ['falls two rows after two rows’ times', 121, 2],
  ])('%s', (_name, steps, rows) => {
    let piece = { kind: 'T', rotation: 0, x: 3, y: 2 };
    let timing = { fall: 0, lockTimer: 0 };
    for (let i = 0; i < steps; i += 1) ({ piece, ...timing } = gravityStep(emptyBoard(), piece, timing, dt, every, 0.5));
    expect(piece.y).toBe(2 + rows);
  });
});
