// The computer's chess player: principal-variation alpha-beta on the engine's own board (board.js) with
// iterative deepening in a time budget, a transposition table, captures by most valuable victim, killer
// and history moves, null-move pruning, late-move reductions and a quiescence search of captures.
// Strength is depth, time and how much noise blurs the judgement.
import { Board, movePromotion, moveFrom, moveTo } from './board.js';
import { PHASE_FULL } from './piece-squares.js';
import { parseFen } from './rules.js';

export const STRENGTHS = {
  easy: { depth: 2, ms: 150, noise: 90, blunder: 0.1 },
  normal: { depth: 5, ms: 450, noise: 12, blunder: 0 },
  hard: { depth: 40, ms: 900, noise: 0, blunder: 0 },
};

const MATE = 30_000;
const INFINITY = 32_000;
const MAX_PLY = 64;
const MATE_BOUND = MATE - MAX_PLY; // scores beyond it are mates, nearer ones larger
const MOVES_PER_PLY = 256;

// Transposition table: one entry per slot (the low half of the hash picks it, the high half confirms it),
// the latest search's result always replacing. Made on first use: a page that thinks in a worker never needs it.
const TABLE_BITS = 18;
const EXACT = 1;
const LOWER = 2; // the score is at least this (a cut-off)
const UPPER = 3; // the score is at most this (no move reached alpha)
let table = null;
function emptyTable() {
  const size = 1 << TABLE_BITS;
  table ??= { hi: new Int32Array(size), move: new Int32Array(size), score: new Int16Array(size), depth: new Int8Array(size), flag: new Uint8Array(size) };
  table.flag.fill(0);
  return table;
}
// Mates are stored as distances from the position, not from the root.
const toTable = (score, ply) => (score >= MATE_BOUND ? score + ply : score <= -MATE_BOUND ? score - ply : score);
const fromTable = (score, ply) => (score >= MATE_BOUND ? score - ply : score <= -MATE_BOUND ? score + ply : score);

/** The board's value for the side to move. */
function evaluateBoard(board) {
  const phase = Math.min(board.phase, PHASE_FULL);
  const eg = board.eg[0] - board.eg[1];
  let score = ((board.mg[0] - board.mg[1]) * phase + eg * (PHASE_FULL - phase)) / PHASE_FULL;
  // Far ahead in an empty board: drive the lone king to the edge and walk the own king up to it.
  if (phase <= 6 && Math.abs(eg) > 400) score += eg > 0 ? mopUp(board, 0) : -mopUp(board, 1);
  return (board.side ? -score : score) | 0;
}

function mopUp(board, winner) {
  const loser = board.kings[winner ^ 1];
  const own = board.kings[winner];
  const file = loser & 7;
  const rank = loser >> 4;
  const fromCentre = Math.max(3 - file, file - 4) + Math.max(3 - rank, rank - 4);
  const apart = Math.abs(file - (own & 7)) + Math.abs(rank - (own >> 4));
  return 10 * fromCentre + 4 * (14 - apart);
}

/** The position's value for the side to move, in hundredths of a pawn. */
export function evaluate(pos) {
  const board = new Board();
  board.load(pos);
  return evaluateBoard(board);
}

/** A number in [0, 1) from a seed, for the easy level's slips. */
function unitFrom(seed) {
  let h = Math.imul(seed ^ 0x5bd1e995, 0x9e3779b1);
  h ^= h >>> 15;
  h = Math.imul(h, 0x85ebca6b);
  return ((h ^ (h >>> 13)) >>> 0) / 4294967296;
}

/**
 * Searches the board up to `maxDepth` or until `ms` have passed; `features` switch the table, the move
 * ordering and the pruning (reductions, null moves, check extension) for tests that compare searches.
 * Gives { move, score, depth, nodes } (move 0 when the side to move has none).
 */
function search(board, { maxDepth, ms, now, noise = 0, seed = 0, useTable = true, ordering = true, pruning = true }) {
  const started = now();
  const moves = new Int32Array(MAX_PLY * MOVES_PER_PLY);
  const scores = new Int32Array(MAX_PLY * MOVES_PER_PLY);
  const killers = new Int32Array(MAX_PLY * 2);
  const history = new Int32Array(16 * 128);
  const tt = useTable ? emptyTable() : null;
  let nodes = 0;
  let stopped = false;
  let rootMove = 0;
  let rootScore = -INFINITY;
  let previousBest = 0;

  // Noise keyed by the position, so a position keeps its value wherever the search meets it.
  const value = noise
    ? () => {
      let h = Math.imul(board.hashLo ^ seed, 0x9e3779b1);
      h ^= h >>> 15;
      return evaluateBoard(board) + ((h >>> 0) % (2 * noise + 1)) - noise;
    }
    : () => evaluateBoard(board);

  // The clock is read every 1024 positions, in both searches: a capture sequence can run long.
  const outOfTime = () => stopped || ((++nodes & 1023) === 0 && now() - started > ms && (stopped = true));

  function rank(at, end, hashMove, ply) {
    for (let i = at; i < end; i += 1) {
      const m = moves[i];
      if (!ordering) scores[i] = 0;
      else if (m === hashMove) scores[i] = 1 << 30;
      else {
        const victim = board.victim(m);
        const promotion = movePromotion(m);
        if (victim || promotion) scores[i] = (1 << 24) + (victim + promotion) * 64 - (board.squares[moveFrom(m)] & 7);
        else if (m === killers[ply * 2]) scores[i] = 1 << 22;
        else if (m === killers[ply * 2 + 1]) scores[i] = (1 << 22) - 1;
        else scores[i] = history[board.squares[moveFrom(m)] * 128 + moveTo(m)];
      }
    }
  }

  // Brings the best-ranked of the moves left to `i` (ranking costs less than sorting moves never tried).
  function pick(i, end) {
    let best = i;
    for (let j = i + 1; j < end; j += 1) if (scores[j] > scores[best]) best = j;
    const m = moves[best];
    moves[best] = moves[i];
    scores[best] = scores[i];
    moves[i] = m;
    return m;
  }

  function rememberCutoff(m, depth, ply) {
    if (!ordering) return;
    if (killers[ply * 2] !== m) {
      killers[ply * 2 + 1] = killers[ply * 2];
      killers[ply * 2] = m;
    }
    const at = board.squares[moveFrom(m)] * 128 + moveTo(m);
    history[at] += depth * depth;
    if (history[at] > 1 << 20) for (let i = 0; i < history.length; i += 1) history[i] >>= 1;
  }

  function quiesce(alpha, beta, ply) {
    if (outOfTime()) return 0;
    if (ply >= MAX_PLY - 1) return value();
    const check = board.inCheck();
    let best = -INFINITY;
    if (!check) {
      best = value();
      if (best >= beta) return best;
      if (best > alpha) alpha = best;
    }
    const at = ply * MOVES_PER_PLY;
    const end = board.generate(moves, at, !check); // in check every escape counts, not only captures
    rank(at, end, 0, ply);
    let legal = 0;
    for (let i = at; i < end; i += 1) {
      const m = pick(i, end);
      if (!board.make(m)) continue;
      legal += 1;
      const score = -quiesce(-beta, -alpha, ply + 1);
      board.unmake(m);
      if (stopped) return 0;
      if (score > best) {
        best = score;
        if (score > alpha) {
          alpha = score;
          if (score >= beta) break;
        }
      }
    }
    return check && !legal ? -MATE + ply : best;
  }

  function negamax(depth, alpha, beta, ply, passAllowed) {
    if (ply > 0) {
      if (board.halfmove >= 100 || board.repeats()) return 0;
      // No line can beat a mate already found nearer the root.
      alpha = Math.max(alpha, -MATE + ply);
      beta = Math.min(beta, MATE - ply - 1);
      if (alpha >= beta) return alpha;
    }
    const check = board.inCheck();
    if (check && pruning) depth += 1;
    if (depth <= 0) return quiesce(alpha, beta, ply);
    if (outOfTime()) return 0;
    if (ply >= MAX_PLY - 1) return value();

    let hashMove = ply === 0 ? previousBest : 0;
    const slot = board.hashLo & ((1 << TABLE_BITS) - 1);
    if (tt && tt.flag[slot] && tt.hi[slot] === board.hashHi) {
      if (ply > 0) hashMove = tt.move[slot];
      if (ply > 0 && tt.depth[slot] >= depth) {
        const score = fromTable(tt.score[slot], ply);
        const flag = tt.flag[slot];
        if (flag === EXACT || (flag === LOWER && score >= beta) || (flag === UPPER && score <= alpha)) return score;
      }
    }

    // If passing still leaves the opponent below beta, a real move will too (not with pawns alone: zugzwang).
    const pv = beta - alpha > 1;
    if (pruning && !pv && !check && passAllowed && depth >= 3 && board.hasPieces() && value() >= beta) {
      board.makeNull();
      const score = -negamax(depth - 3, -beta, -beta + 1, ply + 1, false);
      board.unmakeNull();
      if (stopped) return 0;
      if (score >= beta) return score >= MATE_BOUND ? beta : score;
    }

    const at = ply * MOVES_PER_PLY;
    const end = board.generate(moves, at, false);
    rank(at, end, hashMove, ply);
    const alphaBefore = alpha;
    let best = -INFINITY;
    let bestMove = 0;
    let legal = 0;
    for (let i = at; i < end; i += 1) {
      const m = pick(i, end);
      const quiet = !board.victim(m) && !movePromotion(m);
      if (!board.make(m)) continue;
      legal += 1;
      let score;
      if (legal === 1) score = -negamax(depth - 1, -beta, -alpha, ply + 1, true);
      else {
        // Later quiet moves rarely matter: a shallower look first, a full one if they surprise.
        const reduction = pruning && quiet && depth >= 3 && legal > 3 && !check && !board.inCheck() ? (legal > 8 ? 2 : 1) : 0;
        score = -negamax(depth - 1 - reduction, -alpha - 1, -alpha, ply + 1, true);
        if (score > alpha && (reduction || score < beta)) score = -negamax(depth - 1, -beta, -alpha, ply + 1, true);
      }
      board.unmake(m);
      if (stopped) return 0;
      if (score > best) {
        best = score;
        bestMove = m;
        if (ply === 0) {
          rootMove = m;
          rootScore = score;
        }
        if (score > alpha) {
          alpha = score;
          if (score >= beta) {
            if (quiet) rememberCutoff(m, depth, ply);
            break;
          }
        }
      }
    }
    if (!legal) return check ? -MATE + ply : 0;
    if (tt) {
      tt.hi[slot] = board.hashHi;
      tt.move[slot] = bestMove;
      tt.score[slot] = toTable(best, ply);
      tt.depth[slot] = depth;
      tt.flag[slot] = best >= beta ? LOWER : best > alphaBefore ? EXACT : UPPER;
    }
    return best;
  }

  let result = { move: 0, score: 0, depth: 0 };
  for (let depth = 1; depth <= maxDepth; depth += 1) {
    rootMove = 0;
    rootScore = -INFINITY;
    const score = negamax(depth, -INFINITY, INFINITY, 0, false);
    // An unfinished depth still counts for the moves it finished: the old best came first, so whatever
    // replaced it proved better.
    if (stopped) {
      if (rootMove && rootScore > -INFINITY) result = { move: rootMove, score: rootScore, depth: result.depth };
      break;
    }
    result = { move: rootMove, score, depth };
    previousBest = rootMove;
    if (!rootMove || Math.abs(score) >= MATE_BOUND) break; // no move, or a mate found at its shortest
    if (now() - started > ms / 2) break; // the next depth would not finish in time
  }
  return { ...result, nodes };
}

/** Hash halves of earlier positions, given by their repetition keys (rules.js). */
function hashesOf(keys) {
  const board = new Board();
  return keys.map((key) => {
    board.load(parseFen(key));
    return [board.hashLo, board.hashHi];
  });
}

/**
 * The move the computer plays at `strength` and what it saw: { move, score, depth, nodes, ms }, or null
 * when there is no legal move. `seed` lets the weaker levels slip (none without it), `history` holds the
 * repetition keys of the game's earlier positions, `depth` caps the search (tests with a frozen clock).
 */
export function chooseMove(pos, strength = 'normal', { seed, history = [], now = () => performance.now(), depth } = {}) {
  const level = STRENGTHS[strength];
  const started = now();
  const board = new Board();
  board.load(pos);
  board.playedBefore(hashesOf(history));
  const legal = [];
  const all = new Int32Array(MOVES_PER_PLY);
  for (let i = 0, end = board.generate(all, 0, false); i < end; i += 1) {
    if (board.make(all[i])) {
      legal.push(all[i]);
      board.unmake(all[i]);
    }
  }
  if (!legal.length) return null;
  const slips = seed !== undefined;
  if (slips && unitFrom(seed) < level.blunder) {
    const move = legal[Math.floor(unitFrom(seed + 1) * legal.length)];
    return { move: Board.describe(move), score: 0, depth: 0, nodes: 0, ms: now() - started };
  }
  const found = search(board, { maxDepth: depth ?? level.depth, ms: level.ms, now, noise: slips ? level.noise : 0, seed: seed ?? 0 });
  return { ...found, move: Board.describe(found.move || legal[0]), ms: now() - started };
}

/**
 * The score a search to exactly `depth` finds, with the transposition table and move ordering switched
 * on or off: both must agree, since neither may change what alpha-beta finds.
 */
export function scoreAtDepth(pos, depth, { useTable = true, ordering = true } = {}) {
  const board = new Board();
  board.load(pos);
  return search(board, { maxDepth: depth, ms: Infinity, now: () => 0, useTable, ordering, pruning: false }).score;
}
