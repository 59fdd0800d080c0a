// Three in a row on a 3 × 3 board: lines, results and the computer's moves. A board is an array of nine
// cells holding 'X', 'O' or null; X always moves first.

export const LINES = [
  [0, 1, 2], [3, 4, 5], [6, 7, 8],
  [0, 3, 6], [1, 4, 7], [2, 5, 8],
  [0, 4, 8], [2, 4, 6],
];

export const LEVELS = ['easy', 'normal', 'hard'];

export const emptyBoard = () => Array(9).fill(null);

export const other = (mark) => (mark === 'X' ? 'O' : 'X');

export const freeCells = (board) => board.flatMap((cell, i) => (cell ? [] : [i]));

/** { winner: 'X' | 'O', line } for a completed line, { winner: 'draw' } for a full board, else null. */
export function outcome(board) {
  for (const line of LINES) {
    const [a, b, c] = line;
    if (board[a] && board[a] === board[b] && board[a] === board[c]) return { winner: board[a], line };
  }
  return board.every(Boolean) ? { winner: 'draw' } : null;
}

const memo = new Map();

/** The game's value for `mark` to move with perfect play on both sides: 1 win, 0 draw, -1 loss (sooner wins score higher). */
function value(board, mark) {
  const key = board.map((c) => c ?? '.').join('') + mark;
  const known = memo.get(key);
  if (known !== undefined) return known;
  const done = outcome(board);
  let result;
  if (done) result = done.winner === 'draw' ? 0 : -(1 + freeCells(board).length / 10); // the last mover won
  else result = Math.max(...freeCells(board).map((cell) => -value(place(board, cell, mark), other(mark))));
  memo.set(key, result);
  return result;
}

export const place = (board, cell, mark) => board.map((c, i) => (i === cell ? mark : c));

/** Every move that keeps the best result for `mark` (and wins soonest or loses latest). */
export function bestMoves(board, mark) {
  const scored = freeCells(board).map((cell) => ({ cell, v: -value(place(board, cell, mark), other(mark)) }));
  const top = Math.max(...scored.map((s) => s.v));
  return scored.filter((s) => s.v === top).map((s) => s.cell);
}

/** A cell that completes a line for `mark` at once, or -1. */
export function winningCell(board, mark) {
  return freeCells(board).find((cell) => outcome(place(board, cell, mark))?.winner === mark) ?? -1;
}

/**
 * The computer's move. Hard plays perfectly (one of the best moves, picked at random for variety); normal
 * plays perfectly two times in three; easy takes a win or blocks one it sees, otherwise plays anywhere.
 * @param {{ next(): number, pick<T>(items: T[]): T }} random
 */
export function computerMove(board, mark, level, random) {
  if (level === 'hard' || (level === 'normal' && random.next() < 2 / 3)) return random.pick(bestMoves(board, mark));
  const win = winningCell(board, mark);
  if (win >= 0) return win;
  const block = winningCell(board, other(mark));
  if (block >= 0 && random.next() < 0.7) return block;
  return random.pick(freeCells(board));
}

/**
 * The match's rules around the level and a wager. The level may change before the player's first mark of
 * a game, unless a wager stands (or is being asked): the wager fixes the level for the whole match. A
 * wager is offered before the match's first mark, and never at the hard level, where the computer plays
 * perfectly and a wager could not be won.
 * @param {{ level: string, gameNo: number, personMarked: boolean, finished: boolean, duel: 'off'|'asking'|'on'|'refused' }} match
 */
export const canChangeLevel = ({ personMarked, finished, duel }) => !personMarked && !finished && duel !== 'on' && duel !== 'asking';
export const canOfferWager = ({ level, gameNo, personMarked, finished, duel }) =>
  level !== 'hard' && gameNo === 1 && !personMarked && !finished && (duel === 'off' || duel === 'refused');
