// Chess rules: positions, legal moves and the end of a game. Squares are 0 … 63, a1 = 0, h1 = 7, a8 = 56.
// Pieces are letters, upper case for White (PNBRQK), lower case for Black; empty squares are null.
// Positions are values: a move gives a new position.

const FILES = 'abcdefgh';
const KNIGHT = [[1, 2], [2, 1], [2, -1], [1, -2], [-1, -2], [-2, -1], [-2, 1], [-1, 2]];
const KING = [[1, 0], [1, 1], [0, 1], [-1, 1], [-1, 0], [-1, -1], [0, -1], [1, -1]];
const ROOK = [[1, 0], [-1, 0], [0, 1], [0, -1]];
const BISHOP = [[1, 1], [1, -1], [-1, 1], [-1, -1]];
const PROMOTIONS = ['q', 'r', 'b', 'n'];
// Castling right lost when a piece leaves or lands on these squares.
const CASTLING_SQUARES = { 0: 'Q', 4: 'KQ', 7: 'K', 56: 'q', 60: 'kq', 63: 'k' };

export const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

export const squareName = (sq) => FILES[sq % 8] + (Math.floor(sq / 8) + 1);
export const squareOf = (name) => FILES.indexOf(name[0]) + (Number(name[1]) - 1) * 8;

const isWhite = (piece) => piece === piece.toUpperCase();
const colourOf = (piece) => (piece ? (isWhite(piece) ? 'w' : 'b') : null);
const step = (sq, [df, dr]) => {
  const f = (sq % 8) + df;
  const r = Math.floor(sq / 8) + dr;
  return f >= 0 && f < 8 && r >= 0 && r < 8 ? r * 8 + f : -1;
};

/** A position from Forsyth–Edwards notation; missing counters read as 0 and 1. */
export function parseFen(fen) {
  const [placement, turn = 'w', castling = '-', ep = '-', halfmove = '0', fullmove = '1'] = fen.trim().split(/\s+/);
  const board = Array(64).fill(null);
  placement.split('/').forEach((row, i) => {
    let file = 0;
    for (const ch of row) {
      if (/\d/.test(ch)) file += Number(ch);
      else board[(7 - i) * 8 + file++] = ch;
    }
  });
  return { board, turn, castling: castling === '-' ? '' : castling, ep: ep === '-' ? -1 : squareOf(ep), halfmove: Number(halfmove), fullmove: Number(fullmove) };
}

export function toFen(pos) {
  const rows = [];
  for (let r = 7; r >= 0; r -= 1) {
    let row = '';
    let empty = 0;
    for (let f = 0; f < 8; f += 1) {
      const piece = pos.board[r * 8 + f];
      if (!piece) empty += 1;
      else {
        row += (empty || '') + piece;
        empty = 0;
      }
    }
    rows.push(row + (empty || ''));
  }
  return `${rows.join('/')} ${pos.turn} ${pos.castling || '-'} ${pos.ep < 0 ? '-' : squareName(pos.ep)} ${pos.halfmove} ${pos.fullmove}`;
}

/** Whether `by` ('w' or 'b') attacks square `sq`. */
export function isAttacked(board, sq, by) {
  const own = (piece, letter) => piece && colourOf(piece) === by && piece.toLowerCase() === letter;
  const pawnFrom = by === 'w' ? -1 : 1; // a white pawn attacks upwards, so it stands below
  for (const df of [-1, 1]) if (own(board[step(sq, [df, pawnFrom])], 'p')) return true;
  for (const d of KNIGHT) if (own(board[step(sq, d)], 'n')) return true;
  for (const d of KING) if (own(board[step(sq, d)], 'k')) return true;
  for (const [dirs, letters] of [[ROOK, 'rq'], [BISHOP, 'bq']]) {
    for (const d of dirs) {
      for (let at = step(sq, d); at >= 0; at = step(at, d)) {
        const piece = board[at];
        if (!piece) continue;
        if (colourOf(piece) === by && letters.includes(piece.toLowerCase())) return true;
        break;
      }
    }
  }
  return false;
}

const kingSquare = (board, colour) => board.indexOf(colour === 'w' ? 'K' : 'k');
const opponent = (colour) => (colour === 'w' ? 'b' : 'w');

export const inCheck = (pos) => isAttacked(pos.board, kingSquare(pos.board, pos.turn), opponent(pos.turn));

/** Moves that follow the pieces' paths, before asking whether they leave the own king attacked. */
function pseudoMoves(pos) {
  const { board, turn } = pos;
  const moves = [];
  const add = (from, to, extra = {}) => moves.push({ from, to, ...extra });
  for (let from = 0; from < 64; from += 1) {
    const piece = board[from];
    if (!piece || colourOf(piece) !== turn) continue;
    const kind = piece.toLowerCase();
    if (kind === 'p') {
      const dir = turn === 'w' ? 1 : -1;
      const lastRank = turn === 'w' ? 7 : 0;
      const addPawn = (to, extra) => {
        if (Math.floor(to / 8) === lastRank) PROMOTIONS.forEach((p) => add(from, to, { ...extra, promotion: p }));
        else add(from, to, extra);
      };
      const one = step(from, [0, dir]);
      if (one >= 0 && !board[one]) {
        addPawn(one);
        const two = step(one, [0, dir]);
        if (Math.floor(from / 8) === (turn === 'w' ? 1 : 6) && !board[two]) add(from, two, { double: true });
      }
      for (const df of [-1, 1]) {
        const to = step(from, [df, dir]);
        if (to < 0) continue;
        if (board[to] && colourOf(board[to]) !== turn) addPawn(to);
        else if (to === pos.ep) add(from, to, { enPassant: true });
      }
    } else if (kind === 'n' || kind === 'k') {
      for (const d of kind === 'n' ? KNIGHT : KING) {
        const to = step(from, d);
        if (to >= 0 && colourOf(board[to]) !== turn) add(from, to);
      }
    } else {
      const dirs = kind === 'r' ? ROOK : kind === 'b' ? BISHOP : [...ROOK, ...BISHOP];
      for (const d of dirs) {
        for (let to = step(from, d); to >= 0; to = step(to, d)) {
          if (colourOf(board[to]) === turn) break;
          add(from, to);
          if (board[to]) break;
        }
      }
    }
  }
  // Castling: the right kept, the squares between empty, and the king neither in nor passing through check.
  const home = turn === 'w' ? 4 : 60;
  const enemy = opponent(turn);
  if (board[home] === (turn === 'w' ? 'K' : 'k') && !isAttacked(board, home, enemy)) {
    const [short, long] = turn === 'w' ? ['K', 'Q'] : ['k', 'q'];
    if (pos.castling.includes(short) && !board[home + 1] && !board[home + 2]
      && !isAttacked(board, home + 1, enemy) && !isAttacked(board, home + 2, enemy)) add(home, home + 2, { castle: 'short' });
    if (pos.castling.includes(long) && !board[home - 1] && !board[home - 2] && !board[home - 3]
      && !isAttacked(board, home - 1, enemy) && !isAttacked(board, home - 2, enemy)) add(home, home - 2, { castle: 'long' });
  }
  return moves;
}

/** The position after `move` (assumed to come from legalMoves). */
export function makeMove(pos, move) {
  const board = [...pos.board];
  const piece = board[move.from];
  const captured = move.enPassant ? board[move.to + (pos.turn === 'w' ? -8 : 8)] : board[move.to];
  board[move.to] = move.promotion ? (pos.turn === 'w' ? move.promotion.toUpperCase() : move.promotion) : piece;
  board[move.from] = null;
  if (move.enPassant) board[move.to + (pos.turn === 'w' ? -8 : 8)] = null;
  if (move.castle) {
    const [rookFrom, rookTo] = move.castle === 'short' ? [move.from + 3, move.from + 1] : [move.from - 4, move.from - 1];
    board[rookTo] = board[rookFrom];
    board[rookFrom] = null;
  }
  let castling = pos.castling;
  for (const sq of [move.from, move.to]) for (const right of CASTLING_SQUARES[sq] ?? '') castling = castling.replace(right, '');
  return {
    board,
    turn: opponent(pos.turn),
    castling,
    ep: move.double ? (move.from + move.to) / 2 : -1,
    halfmove: piece.toLowerCase() === 'p' || captured ? 0 : pos.halfmove + 1,
    fullmove: pos.fullmove + (pos.turn === 'b' ? 1 : 0),
  };
}

/**
 * Each legal move with the position it leads to (a search needs both, and finding out whether a move is
 * legal already makes it). `capturesOnly` keeps captures and promotions, for a search of exchanges.
 */
export function legalSuccessors(pos, capturesOnly = false) {
  const out = [];
  for (const move of pseudoMoves(pos)) {
    if (capturesOnly && !pos.board[move.to] && !move.enPassant && !move.promotion) continue;
    const next = makeMove(pos, move);
    if (!isAttacked(next.board, kingSquare(next.board, pos.turn), next.turn)) out.push({ move, next });
  }
  return out;
}

export const legalMoves = (pos) => legalSuccessors(pos).map((s) => s.move);

/** Leaf positions `depth` moves ahead: the standard check of a move generator against published counts. */
export function perft(pos, depth) {
  if (depth === 0) return 1;
  const moves = legalMoves(pos);
  if (depth === 1) return moves.length;
  let count = 0;
  for (const move of moves) count += perft(makeMove(pos, move), depth - 1);
  return count;
}

/**
 * Neither side can mate: kings alone, with a single knight, or with bishops only that all stand on
 * squares of one colour (any number, either side).
 */
function insufficientMaterial(board) {
  const rest = [];
  board.forEach((p, sq) => p && p.toLowerCase() !== 'k' && rest.push([p.toLowerCase(), sq]));
  if (rest.length === 1 && rest[0][0] === 'n') return true;
  const shade = (sq) => (sq + Math.floor(sq / 8)) % 2;
  return rest.every(([p, sq]) => p === 'b' && shade(sq) === shade(rest[0][1]));
}

/**
 * The position's key for repetition: placement, side to move, castling rights, and the en passant
 * square only when a pawn can take there (otherwise the position is the same as without it).
 */
export function repetitionKey(pos) {
  const canTakeEnPassant = pos.ep >= 0 && legalSuccessors(pos).some((s) => s.move.enPassant);
  return toFen(canTakeEnPassant ? pos : { ...pos, ep: -1 }).split(' ').slice(0, 4).join(' ');
}

/**
 * How the game stands: 'checkmate', 'stalemate', 'fifty-move', 'repetition' (the third time, `history`
 * holding the keys of earlier positions), 'insufficient', or 'playing'.
 */
export function gameStatus(pos, history = []) {
  if (!legalMoves(pos).length) return inCheck(pos) ? 'checkmate' : 'stalemate';
  if (pos.halfmove >= 100) return 'fifty-move';
  const key = repetitionKey(pos);
  if (history.filter((k) => k === key).length >= 2) return 'repetition';
  if (insufficientMaterial(pos.board)) return 'insufficient';
  return 'playing';
}

/** A move in standard algebraic notation (Nf3, exd5, O-O, e8=Q+, Qxf7#), for the move list. */
export function moveName(pos, move) {
  const piece = pos.board[move.from].toUpperCase();
  let name;
  if (move.castle) {
    name = move.castle === 'short' ? 'O-O' : 'O-O-O';
  } else {
    const takes = pos.board[move.to] || move.enPassant ? 'x' : '';
    if (piece === 'P') {
      name = `${takes ? FILES[move.from % 8] : ''}${takes}${squareName(move.to)}${move.promotion ? `=${move.promotion.toUpperCase()}` : ''}`;
    } else {
      // Another piece of the kind reaching the same square: name the file, else the rank, else both.
      const rivals = legalMoves(pos).filter((m) => m.to === move.to && m.from !== move.from && pos.board[m.from] === pos.board[move.from]);
      const sameFile = rivals.some((m) => m.from % 8 === move.from % 8);
      const sameRank = rivals.some((m) => Math.floor(m.from / 8) === Math.floor(move.from / 8));
      const from = squareName(move.from);
      const which = !rivals.length ? '' : !sameFile ? from[0] : !sameRank ? from[1] : from;
      name = `${piece}${which}${takes}${squareName(move.to)}`;
    }
  }
  const next = makeMove(pos, move);
  if (!inCheck(next)) return name;
  return name + (legalMoves(next).length ? '+' : '#');
}
