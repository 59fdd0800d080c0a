// Tile Merge rules, free of the page: a square board of numbers (0 = empty) slid in one direction.
// A move merges each tile at most once, pairs forming from the side the tiles move towards.

export const SIZE = 4;

/** @typedef {'left' | 'right' | 'up' | 'down'} Direction */
export const DIRECTIONS = /** @type {Direction[]} */ (['left', 'right', 'up', 'down']);

/** Indices of each line, ordered from the edge the tiles move towards. */
function lines(direction, size) {
  const out = [];
  for (let a = 0; a < size; a += 1) {
    const line = [];
    for (let b = 0; b < size; b += 1) {
      if (direction === 'left') line.push(a * size + b);
      if (direction === 'right') line.push(a * size + (size - 1 - b));
      if (direction === 'up') line.push(b * size + a);
      if (direction === 'down') line.push((size - 1 - b) * size + a);
    }
    out.push(line);
  }
  return out;
}

/** Slides one line towards its start: [2,2,2,2] → [4,4,0,0], [4,4,8,0] → [8,8,0,0]. */
export function slideLine(values) {
  const tiles = values.filter((v) => v !== 0);
  const out = [];
  const mergedAt = [];
  let gained = 0;
  for (let i = 0; i < tiles.length; i += 1) {
    if (i + 1 < tiles.length && tiles[i] === tiles[i + 1]) {
      mergedAt.push(out.length);
      out.push(tiles[i] * 2);
      gained += tiles[i] * 2;
      i += 1; // the merged partner is used up
    } else {
      out.push(tiles[i]);
    }
  }
  while (out.length < values.length) out.push(0);
  return { line: out, gained, mergedAt };
}

/**
 * @param {number[]} board
 * @param {Direction} direction
 * @returns {{ board: number[], moved: boolean, gained: number, merged: number[] }} merged: cells holding a new merged tile
 */
export function slide(board, direction, size = SIZE) {
  const next = board.slice();
  let gained = 0;
  const merged = [];
  for (const line of lines(direction, size)) {
    const result = slideLine(line.map((i) => board[i]));
    gained += result.gained;
    line.forEach((cell, k) => (next[cell] = result.line[k]));
    result.mergedAt.forEach((k) => merged.push(line[k]));
  }
  return { board: next, moved: next.some((v, i) => v !== board[i]), gained, merged };
}

/** Puts a 2 (nine times in ten) or a 4 on a random empty cell; returns the cell, or -1 when full. */
export function spawn(board, random) {
  const empty = [];
  board.forEach((v, i) => v === 0 && empty.push(i));
  if (!empty.length) return -1;
  const cell = empty[random.int(empty.length)];
  board[cell] = random.next() < 0.9 ? 2 : 4;
  return cell;
}

export function canMove(board, size = SIZE) {
  return DIRECTIONS.some((d) => slide(board, d, size).moved);
}

export function newBoard(random, size = SIZE) {
  const board = new Array(size * size).fill(0);
  spawn(board, random);
  spawn(board, random);
  return board;
}

/**
 * A game with one step of undo. Undo puts the random source back too: the move played again brings the
 * same tile, so a move cannot be tried over until the new tile suits.
 */
export function createMergeGame(random) {
  let board = newBoard(random);
  let score = 0;
  let before = null;
  return {
    get board() {
      return board;
    },
    get score() {
      return score;
    },
    get canUndo() {
      return before !== null;
    },
    /** plays a move: null when it moves nothing, else the merged cells, the new tile's cell and the points */
    move(direction) {
      const result = slide(board, direction);
      if (!result.moved) return null;
      before = { board, score, draws: random.snapshot() };
      board = result.board;
      score += result.gained;
      const born = spawn(board, random);
      return { merged: result.merged, born, gained: result.gained };
    },
    undo() {
      if (!before) return false;
      ({ board, score } = before);
      random.restore(before.draws);
      before = null;
      return true;
    },
  };
}
