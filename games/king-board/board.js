// The engine's own board: one mutable position, moved forward and back (make/unmake) instead of copied.
// Squares are 0x88 (rank * 16 + file: a square is off the board when `sq & 0x88`), pieces small integers
// (kind | BLACK), moves integers. The board keeps a 64-bit hash (two 32-bit halves) and the
// piece-square sums of both sides up to date as pieces move, so a search pays for neither.
import { PHASE, SQUARE_VALUE_EG, SQUARE_VALUE_MG } from './piece-squares.js';

export const PAWN = 1;
export const KNIGHT = 2;
export const BISHOP = 3;
export const ROOK = 4;
export const QUEEN = 5;
export const KING = 6;
export const BLACK = 8;

const LETTERS = ' pnbrqk';
const KNIGHT_STEPS = [33, 31, 18, 14, -33, -31, -18, -14];
const KING_STEPS = [1, -1, 16, -16, 15, 17, -15, -17];
const BISHOP_STEPS = [15, 17, -15, -17];
const ROOK_STEPS = [1, -1, 16, -16];
const SLIDES = { [BISHOP]: BISHOP_STEPS, [ROOK]: ROOK_STEPS, [QUEEN]: KING_STEPS };

// Move: from (7 bits) | to << 7 | promotion kind << 14 | special << 17.
const EN_PASSANT = 1;
const CASTLE = 2;
const DOUBLE = 3;
const encode = (from, to, promotion = 0, special = 0) => from | (to << 7) | (promotion << 14) | (special << 17);
export const moveFrom = (m) => m & 127;
export const moveTo = (m) => (m >> 7) & 127;
export const movePromotion = (m) => (m >> 14) & 7;
const moveSpecial = (m) => m >> 17;

export const to88 = (sq) => sq + (sq & ~7);
export const to64 = (sq) => (sq + (sq & 7)) >> 1;

// Castling rights as bits (1 K, 2 Q, 4 k, 8 q), and what each square keeps when a piece leaves or lands on it.
const RIGHTS = { K: 1, Q: 2, k: 4, q: 8 };
const KEEPS = new Int8Array(128).fill(15);
KEEPS[0x00] = 15 & ~2;
KEEPS[0x04] = 15 & ~3;
KEEPS[0x07] = 15 & ~1;
KEEPS[0x70] = 15 & ~8;
KEEPS[0x74] = 15 & ~12;
KEEPS[0x77] = 15 & ~4;

// Hash keys from a fixed seed, so a position always hashes alike (mulberry32).
const keys = (() => {
  let state = 0x2545f491;
  const next = () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return t ^ (t >>> 14);
  };
  const table = (n) => Int32Array.from({ length: n }, next);
  return { pieceLo: table(16 * 128), pieceHi: table(16 * 128), castleLo: table(16), castleHi: table(16), epLo: table(128), epHi: table(128), sideLo: next(), sideHi: next() };
})();

const HISTORY = 1024;

export class Board {
  constructor() {
    this.squares = new Int8Array(128);
    this.side = 0; // 0 White, 1 Black
    this.castling = 0;
    this.ep = -1;
    this.halfmove = 0;
    this.kings = new Int32Array(2);
    this.mg = new Int32Array(2);
    this.eg = new Int32Array(2);
    this.phase = 0;
    this.hashLo = 0;
    this.hashHi = 0;
    // One entry per position reached (game history included), for repetitions and unmaking.
    this.count = 0;
    this.pastLo = new Int32Array(HISTORY);
    this.pastHi = new Int32Array(HISTORY);
    this.pastCaptured = new Int8Array(HISTORY);
    this.pastCastling = new Int8Array(HISTORY);
    this.pastEp = new Int16Array(HISTORY);
    this.pastHalfmove = new Int16Array(HISTORY);
  }

  /** Takes a position of rules.js ({ board of letters, turn, castling, ep, halfmove }). */
  load(pos) {
    this.squares.fill(0);
    this.mg.fill(0);
    this.eg.fill(0);
    this.phase = 0;
    this.hashLo = 0;
    this.hashHi = 0;
    pos.board.forEach((letter, sq) => {
      if (!letter) return;
      const kind = LETTERS.indexOf(letter.toLowerCase());
      this.put(kind | (letter === letter.toLowerCase() ? BLACK : 0), to88(sq));
    });
    this.side = pos.turn === 'w' ? 0 : 1;
    if (this.side) this.flipSideKey();
    this.castling = 0;
    for (const right of pos.castling) this.castling |= RIGHTS[right];
    this.hashLo ^= keys.castleLo[this.castling];
    this.hashHi ^= keys.castleHi[this.castling];
    this.ep = pos.ep < 0 ? -1 : to88(pos.ep);
    if (this.ep >= 0) this.flipEpKey();
    this.halfmove = pos.halfmove;
    this.count = 0;
    this.remember();
  }

  /** Counts the positions of `earlier` (hashes, oldest first) as played before this one, for repetitions. */
  playedBefore(earlier) {
    const n = Math.min(earlier.length, HISTORY / 2); // the rest lies beyond any repetition the search meets
    earlier.slice(-n).forEach(([lo, hi], i) => {
      this.pastLo[i] = lo;
      this.pastHi[i] = hi;
    });
    this.count = n;
    this.remember();
  }

  remember() {
    this.pastLo[this.count] = this.hashLo;
    this.pastHi[this.count] = this.hashHi;
  }

  flipSideKey() {
    this.hashLo ^= keys.sideLo;
    this.hashHi ^= keys.sideHi;
  }

  flipEpKey() {
    this.hashLo ^= keys.epLo[this.ep];
    this.hashHi ^= keys.epHi[this.ep];
  }

  put(piece, sq) {
    const colour = piece >> 3;
    const at = piece * 128 + sq;
    this.squares[sq] = piece;
    this.hashLo ^= keys.pieceLo[at];
    this.hashHi ^= keys.pieceHi[at];
    this.mg[colour] += SQUARE_VALUE_MG[at];
    this.eg[colour] += SQUARE_VALUE_EG[at];
    this.phase += PHASE[piece & 7];
    if ((piece & 7) === KING) this.kings[colour] = sq;
  }

  remove(sq) {
    const piece = this.squares[sq];
    const colour = piece >> 3;
    const at = piece * 128 + sq;
    this.squares[sq] = 0;
    this.hashLo ^= keys.pieceLo[at];
    this.hashHi ^= keys.pieceHi[at];
    this.mg[colour] -= SQUARE_VALUE_MG[at];
    this.eg[colour] -= SQUARE_VALUE_EG[at];
    this.phase -= PHASE[piece & 7];
  }

  /** Whether side `by` (0 White, 1 Black) attacks square `sq`. */
  attacked(sq, by) {
    const s = this.squares;
    const colour = by << 3;
    const pawn = PAWN | colour;
    const behind = by ? 1 : -1; // a white pawn attacks upwards, so it stands below
    for (const side of [15, 17]) {
      const from = sq + behind * side;
      if (!(from & 0x88) && s[from] === pawn) return true;
    }
    for (const d of KNIGHT_STEPS) if (!((sq + d) & 0x88) && s[sq + d] === (KNIGHT | colour)) return true;
    for (const d of KING_STEPS) if (!((sq + d) & 0x88) && s[sq + d] === (KING | colour)) return true;
    for (let i = 0; i < 8; i += 1) {
      const d = KING_STEPS[i];
      const straight = i < 4;
      for (let at = sq + d; !(at & 0x88); at += d) {
        const piece = s[at];
        if (!piece) continue;
        if ((piece & BLACK) === colour) {
          const kind = piece & 7;
          if (kind === QUEEN || kind === (straight ? ROOK : BISHOP)) return true;
        }
        break;
      }
    }
    return false;
  }

  inCheck() {
    return this.attacked(this.kings[this.side], this.side ^ 1);
  }

  /** Whether the side to move has a piece besides pawns and king (a pass is then rarely the best move). */
  hasPieces() {
    const colour = this.side << 3;
    for (let sq = 0; sq < 120; sq += 1) {
      const piece = this.squares[sq];
      if (piece && (piece & BLACK) === colour && (piece & 7) !== PAWN && (piece & 7) !== KING) return true;
      if ((sq & 7) === 7) sq += 8;
    }
    return false;
  }

  /**
   * Writes the moves that follow the pieces' paths into `out` from `at` on and gives where they end;
   * `noisy` keeps captures and promotions. Whether a move leaves the own king attacked is make's question.
   */
  generate(out, at, noisy) {
    const s = this.squares;
    const colour = this.side << 3;
    const enemy = colour ^ BLACK;
    let n = at;
    for (let from = 0; from < 120; from += 1) {
      if (from & 0x88) {
        from += 7;
        continue;
      }
      const piece = s[from];
      if (!piece || (piece & BLACK) !== colour) continue;
      const kind = piece & 7;
      if (kind === PAWN) {
        const up = this.side ? -16 : 16;
        const lastRank = this.side ? 0 : 7;
        const one = from + up;
        const promotes = one >> 4 === lastRank;
        if (!s[one]) {
          if (promotes) for (let p = QUEEN; p >= KNIGHT; p -= 1) out[n++] = encode(from, one, p);
          else if (!noisy) {
            out[n++] = encode(from, one);
            if (from >> 4 === (this.side ? 6 : 1) && !s[one + up]) out[n++] = encode(from, one + up, 0, DOUBLE);
          }
        }
        for (const side of [-1, 1]) {
          const to = one + side;
          if (to & 0x88) continue;
          if (s[to] && (s[to] & BLACK) === enemy) {
            if (promotes) for (let p = QUEEN; p >= KNIGHT; p -= 1) out[n++] = encode(from, to, p);
            else out[n++] = encode(from, to);
          } else if (to === this.ep) out[n++] = encode(from, to, 0, EN_PASSANT);
        }
      } else if (kind === KNIGHT || kind === KING) {
        for (const d of kind === KNIGHT ? KNIGHT_STEPS : KING_STEPS) {
          const to = from + d;
          if (to & 0x88) continue;
          const target = s[to];
          if (target ? (target & BLACK) === enemy : !noisy) out[n++] = encode(from, to);
        }
      } else {
        for (const d of SLIDES[kind]) {
          for (let to = from + d; !(to & 0x88); to += d) {
            const target = s[to];
            if (!target) {
              if (!noisy) out[n++] = encode(from, to);
              continue;
            }
            if ((target & BLACK) === enemy) out[n++] = encode(from, to);
            break;
          }
        }
      }
    }
    if (!noisy) n = this.castlingMoves(out, n);
    return n;
  }

  // The right kept, the squares between empty, and the king neither in nor passing through check.
  castlingMoves(out, n) {
    const home = this.side ? 0x74 : 0x04;
    const short = this.side ? 4 : 1;
    const long = this.side ? 8 : 2;
    const s = this.squares;
    const enemy = this.side ^ 1;
    if (!(this.castling & (short | long)) || s[home] !== (KING | (this.side << 3)) || this.attacked(home, enemy)) return n;
    if (this.castling & short && !s[home + 1] && !s[home + 2] && !this.attacked(home + 1, enemy) && !this.attacked(home + 2, enemy)) {
      out[n++] = encode(home, home + 2, 0, CASTLE);
    }
    if (this.castling & long && !s[home - 1] && !s[home - 2] && !s[home - 3] && !this.attacked(home - 1, enemy) && !this.attacked(home - 2, enemy)) {
      out[n++] = encode(home, home - 2, 0, CASTLE);
    }
    return n;
  }

  /** The piece a move takes (0 for none). */
  victim(m) {
    return moveSpecial(m) === EN_PASSANT ? PAWN : this.squares[moveTo(m)] & 7;
  }

  /** Plays `m`; when it leaves the own king attacked it is taken back and the answer is false. */
  make(m) {
    const from = moveFrom(m);
    const to = moveTo(m);
    const special = moveSpecial(m);
    const piece = this.squares[from];
    const c = this.saveState();
    const takenAt = special === EN_PASSANT ? to + (this.side ? 16 : -16) : to;
    const captured = this.squares[takenAt];
    this.pastCaptured[c] = captured;
    if (captured) this.remove(takenAt);
    this.remove(from);
    const promotion = movePromotion(m);
    this.put(promotion ? promotion | (piece & BLACK) : piece, to);
    if (special === CASTLE) {
      const [rookFrom, rookTo] = to > from ? [from + 3, from + 1] : [from - 4, from - 1];
      this.put(this.squares[rookFrom], rookTo);
      this.remove(rookFrom);
    }
    this.hashLo ^= keys.castleLo[this.castling];
    this.hashHi ^= keys.castleHi[this.castling];
    this.castling &= KEEPS[from] & KEEPS[to];
    this.hashLo ^= keys.castleLo[this.castling];
    this.hashHi ^= keys.castleHi[this.castling];
    if (this.ep >= 0) this.flipEpKey();
    this.ep = special === DOUBLE ? (from + to) >> 1 : -1;
    if (this.ep >= 0) this.flipEpKey();
    this.halfmove = (piece & 7) === PAWN || captured ? 0 : this.halfmove + 1;
    this.side ^= 1;
    this.flipSideKey();
    this.count += 1;
    this.remember();
    if (this.attacked(this.kings[this.side ^ 1], this.side)) {
      this.unmake(m);
      return false;
    }
    return true;
  }

  unmake(m) {
    const from = moveFrom(m);
    const to = moveTo(m);
    const special = moveSpecial(m);
    this.side ^= 1;
    const piece = movePromotion(m) ? PAWN | (this.side << 3) : this.squares[to];
    this.remove(to);
    this.put(piece, from);
    if (special === CASTLE) {
      const [rookFrom, rookTo] = to > from ? [from + 3, from + 1] : [from - 4, from - 1];
      this.put(this.squares[rookTo], rookFrom);
      this.remove(rookTo);
    }
    const captured = this.pastCaptured[this.count - 1];
    if (captured) this.put(captured, special === EN_PASSANT ? to + (this.side ? 16 : -16) : to);
    this.restoreState();
  }

  /** Passes the turn (the null move of a search). */
  makeNull() {
    this.saveState();
    if (this.ep >= 0) this.flipEpKey();
    this.ep = -1;
    this.halfmove = 0; // no repetition reaches across a pass
    this.side ^= 1;
    this.flipSideKey();
    this.count += 1;
    this.remember();
  }

  unmakeNull() {
    this.side ^= 1;
    this.restoreState();
  }

  // What a move cannot undo by itself, kept at the position's place in the history.
  saveState() {
    const c = this.count;
    this.pastCastling[c] = this.castling;
    this.pastEp[c] = this.ep;
    this.pastHalfmove[c] = this.halfmove;
    return c;
  }

  restoreState() {
    const c = this.count - 1;
    this.castling = this.pastCastling[c];
    this.ep = this.pastEp[c];
    this.halfmove = this.pastHalfmove[c];
    this.count = c;
    this.hashLo = this.pastLo[c];
    this.hashHi = this.pastHi[c];
  }

  /** Whether this position stood earlier since the last capture or pawn move. */
  repeats() {
    const last = Math.max(0, this.count - this.halfmove);
    for (let i = this.count - 4; i >= last; i -= 2) {
      if (this.pastLo[i] === this.hashLo && this.pastHi[i] === this.hashHi) return true;
    }
    return false;
  }

  /** A move in the form rules.js uses: { from, to, promotion? } on squares 0 … 63. */
  static describe(m) {
    const move = { from: to64(moveFrom(m)), to: to64(moveTo(m)) };
    if (movePromotion(m)) move.promotion = LETTERS[movePromotion(m)];
    return move;
  }
}

/** Leaf positions `depth` moves ahead, counted with the engine's own move generator. */
export function perft(pos, depth) {
  const board = new Board();
  board.load(pos);
  const moves = new Int32Array(256 * (depth + 1));
  const count = (d, at) => {
    const end = board.generate(moves, at, false);
    let leaves = 0;
    for (let i = at; i < end; i += 1) {
      if (!board.make(moves[i])) continue;
      leaves += d === 1 ? 1 : count(d - 1, end);
      board.unmake(moves[i]);
    }
    return leaves;
  };
  return depth === 0 ? 1 : count(depth, 0);
}

