// Block Stack rules, free of the page: a 10 × 22 well (the top two rows hidden), seven pieces from a
// shuffled bag, rotation with wall kicks, line clears, levels and scoring. Rows grow downwards (y down).

export const WIDTH = 10;
export const HEIGHT = 22;
export const HIDDEN_ROWS = 2;
export const KINDS = ['I', 'O', 'T', 'S', 'Z', 'J', 'L'];

/** Spawn-state cells of each piece inside its box; other states are quarter turns of the box. */
const SHAPES = {
  I: { box: 4, cells: [[0, 1], [1, 1], [2, 1], [3, 1]] },
  O: { box: 2, cells: [[0, 0], [1, 0], [0, 1], [1, 1]] },
  T: { box: 3, cells: [[1, 0], [0, 1], [1, 1], [2, 1]] },
  S: { box: 3, cells: [[1, 0], [2, 0], [0, 1], [1, 1]] },
  Z: { box: 3, cells: [[0, 0], [1, 0], [1, 1], [2, 1]] },
  J: { box: 3, cells: [[0, 0], [0, 1], [1, 1], [2, 1]] },
  L: { box: 3, cells: [[2, 0], [0, 1], [1, 1], [2, 1]] },
};

// Kick offsets tried in order for a turn from state a to state b, written with y up as usual and
// flipped when applied. States: 0 spawn, 1 right, 2 twice, 3 left.
const KICKS = {
  '0>1': [[0, 0], [-1, 0], [-1, 1], [0, -2], [-1, -2]],
  '1>0': [[0, 0], [1, 0], [1, -1], [0, 2], [1, 2]],
  '1>2': [[0, 0], [1, 0], [1, -1], [0, 2], [1, 2]],
  '2>1': [[0, 0], [-1, 0], [-1, 1], [0, -2], [-1, -2]],
  '2>3': [[0, 0], [1, 0], [1, 1], [0, -2], [1, -2]],
  '3>2': [[0, 0], [-1, 0], [-1, -1], [0, 2], [-1, 2]],
  '3>0': [[0, 0], [-1, 0], [-1, -1], [0, 2], [-1, 2]],
  '0>3': [[0, 0], [1, 0], [1, 1], [0, -2], [1, -2]],
};
const I_KICKS = {
  '0>1': [[0, 0], [-2, 0], [1, 0], [-2, -1], [1, 2]],
  '1>0': [[0, 0], [2, 0], [-1, 0], [2, 1], [-1, -2]],
  '1>2': [[0, 0], [-1, 0], [2, 0], [-1, 2], [2, -1]],
  '2>1': [[0, 0], [1, 0], [-2, 0], [1, -2], [-2, 1]],
  '2>3': [[0, 0], [2, 0], [-1, 0], [2, 1], [-1, -2]],
  '3>2': [[0, 0], [-2, 0], [1, 0], [-2, -1], [1, 2]],
  '3>0': [[0, 0], [1, 0], [-2, 0], [1, -2], [-2, 1]],
  '0>3': [[0, 0], [-1, 0], [2, 0], [-1, 2], [2, -1]],
};

const LINE_POINTS = [0, 100, 300, 500, 800];

/** @typedef {{ kind: string, rotation: number, x: number, y: number }} Piece */
/** @typedef {number[][]} Board rows of 0 (empty) or a piece number 1…7 */

export function emptyBoard() {
  return Array.from({ length: HEIGHT }, () => new Array(WIDTH).fill(0));
}

/** Board cells a piece covers. @param {Piece} piece @returns {[number, number][]} */
export function cellsOf(piece) {
  const { box, cells } = SHAPES[piece.kind];
  return cells.map(([cx, cy]) => {
    let x = cx;
    let y = cy;
    for (let r = 0; r < piece.rotation; r += 1) [x, y] = [box - 1 - y, x];
    return [piece.x + x, piece.y + y];
  });
}

export function spawnPiece(kind, board = null) {
  // In the top visible rows, so the new piece shows at once; raised into the hidden rows when the stack is
  // there; null when it fits nowhere (the game is over).
  const top = Math.min(...SHAPES[kind].cells.map(([, cy]) => cy));
  const piece = { kind, rotation: 0, x: kind === 'O' ? 4 : 3, y: HIDDEN_ROWS - top };
  if (!board) return piece;
  for (let lift = 0; lift <= HIDDEN_ROWS; lift += 1) {
    const raised = { ...piece, y: piece.y - lift };
    if (!collides(board, raised)) return raised;
  }
  return null;
}

/** @param {Board} board @param {Piece} piece */
export function collides(board, piece) {
  return cellsOf(piece).some(([x, y]) => x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT || board[y][x] !== 0);
}

/** The piece moved by (dx, dy), or null when it would collide. */
export function shift(board, piece, dx, dy) {
  const moved = { ...piece, x: piece.x + dx, y: piece.y + dy };
  return collides(board, moved) ? null : moved;
}

/**
 * Turns a piece a quarter clockwise (turn 1) or anticlockwise (turn -1), trying the kicks in order;
 * null when every position collides.
 */
export function rotate(board, piece, turn) {
  if (piece.kind === 'O') return piece;
  const to = (piece.rotation + turn + 4) % 4;
  const table = piece.kind === 'I' ? I_KICKS : KICKS;
  for (const [kx, ky] of table[`${piece.rotation}>${to}`]) {
    const candidate = { ...piece, rotation: to, x: piece.x + kx, y: piece.y - ky };
    if (!collides(board, candidate)) return candidate;
  }
  return null;
}

/** Lowest free position straight below. */
export function dropPosition(board, piece) {
  let current = piece;
  for (let next = shift(board, current, 0, 1); next; next = shift(board, current, 0, 1)) current = next;
  return current;
}

/** A new board with the piece fixed in place. */
export function lock(board, piece) {
  const next = board.map((row) => row.slice());
  const colour = KINDS.indexOf(piece.kind) + 1;
  for (const [x, y] of cellsOf(piece)) next[y][x] = colour;
  return next;
}

/** Removes full rows, letting the rows above fall. */
export function clearLines(board) {
  const kept = board.filter((row) => row.some((cell) => cell === 0));
  const cleared = HEIGHT - kept.length;
  const fresh = Array.from({ length: cleared }, () => new Array(WIDTH).fill(0));
  return { board: [...fresh, ...kept], cleared };
}

/** Points for clearing `lines` rows at once on `level`. */
export function linePoints(lines, level) {
  return LINE_POINTS[Math.min(lines, 4)] * level;
}

/** Level from lines cleared: a new level every ten lines. */
export function levelFor(lines) {
  return 1 + Math.floor(lines / 10);
}

/** Seconds a piece takes to fall one row on a level (faster each level, never below one frame). */
export function gravitySeconds(level) {
  return Math.max(1 / 60, (0.8 - (level - 1) * 0.007) ** (level - 1));
}

/** Endless supply of kinds, each run of seven holding every piece once. */
export function createBag(random) {
  let bag = [];
  return () => {
    if (!bag.length) bag = random.shuffle(KINDS.slice());
    return /** @type {string} */ (bag.pop());
  };
}

/**
 * One simulation step of gravity and lock delay. `fall` is the time gathered towards the next row; it
 * gathers only while the piece can fall, so a piece pushed off a ledge starts falling afresh instead of
 * dropping all the rows its wait on the ledge would have paid for.
 * @returns {{ piece: object, fall: number, lockTimer: number, lock: boolean }}
 */
export function gravityStep(board, piece, { fall, lockTimer }, dt, every, lockDelay) {
  if (!shift(board, piece, 0, 1)) {
    const waited = lockTimer + dt;
    return { piece, fall: 0, lockTimer: waited, lock: waited >= lockDelay };
  }
  let next = piece;
  let gathered = fall + dt;
  while (gathered >= every) {
    gathered -= every;
    const lower = shift(board, next, 0, 1);
    if (!lower) {
      gathered = 0;
      break;
    }
    next = lower;
  }
  return { piece: next, fall: gathered, lockTimer: 0, lock: false };
}
