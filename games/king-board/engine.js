// The computer's chess player: alpha-beta search with iterative deepening and a capture-only quiescence
// search, on material and piece-square values. Strength is the search's depth and time budget.
import { inCheck, legalSuccessors } from './rules.js';

export const STRENGTHS = {
  easy: { depth: 1, ms: 150, blunder: 0.25 },
  normal: { depth: 3, ms: 500, blunder: 0 },
  hard: { depth: 5, ms: 900, blunder: 0 },
};

const VALUE = { p: 100, n: 320, b: 330, r: 500, q: 900, k: 0 };
const MATE = 100_000;
// Centre and advance bonuses, from White's side (index 0 = a1); Black reads them mirrored.
const centre = (sq) => {
  const f = sq % 8;
  const r = Math.floor(sq / 8);
  return 6 - (Math.abs(3.5 - f) + Math.abs(3.5 - r));
};
const BONUS = {
  p: (sq) => Math.floor(sq / 8) * 6 + (centre(sq) > 4 ? 10 : 0),
  n: (sq) => centre(sq) * 6,
  b: (sq) => centre(sq) * 4,
  r: (sq) => (Math.floor(sq / 8) === 6 ? 15 : 0),
  q: (sq) => centre(sq) * 2,
  k: (sq) => (Math.floor(sq / 8) === 0 && [1, 2, 6].includes(sq % 8) ? 20 : 0),
};

/** The position's value for the side to move, in hundredths of a pawn. */
export function evaluate(pos) {
  let score = 0;
  pos.board.forEach((piece, sq) => {
    if (!piece) return;
    const kind = piece.toLowerCase();
    const white = piece !== kind;
    const own = white ? sq : (7 - Math.floor(sq / 8)) * 8 + (sq % 8);
    score += (white ? 1 : -1) * (VALUE[kind] + BONUS[kind](own));
  });
  return pos.turn === 'w' ? score : -score;
}

/** Captures first, most valuable victim by least valuable attacker; promotions with them; `first` before all. */
function ordered(pos, successors, first) {
  const weight = ({ move: m }) => {
    if (first && m.from === first.from && m.to === first.to && m.promotion === first.promotion) return 1e6;
    const victim = pos.board[m.to];
    return (victim ? 10 * VALUE[victim.toLowerCase()] - VALUE[pos.board[m.from].toLowerCase()] / 10 : 0) + (m.promotion ? VALUE[m.promotion] : 0);
  };
  for (const s of successors) s.weight = weight(s);
  return successors.sort((a, b) => b.weight - a.weight);
}

/**
 * The move the computer plays at `strength` and what it saw: { move, score, depth, nodes, ms }.
 * @param {{ next(): number }} [random] used by the easy level to slip now and then
 */
export function chooseMove(pos, strength = 'normal', random, now = () => performance.now()) {
  const { depth: maxDepth, ms, blunder } = STRENGTHS[strength];
  const started = now();
  let nodes = 0;
  let outOfTime = false;
  const root = legalSuccessors(pos);
  if (!root.length) return null;
  if (blunder && random && random.next() < blunder) return { move: root[Math.floor(random.next() * root.length)].move, score: 0, depth: 0, nodes: 0, ms: 0 };

  // Checked every 64 positions, in both searches: a capture sequence can run long.
  const timeUp = () => outOfTime || ((nodes & 63) === 0 && now() - started > ms && (outOfTime = true));

  function quiesce(p, alpha, beta) {
    nodes += 1;
    if (timeUp()) return 0;
    const stand = evaluate(p);
    if (stand >= beta) return beta;
    if (stand > alpha) alpha = stand;
    for (const { next } of ordered(p, legalSuccessors(p, true))) {
      const score = -quiesce(next, -beta, -alpha);
      if (score >= beta) return beta;
      if (score > alpha) alpha = score;
    }
    return alpha;
  }

  function search(p, depth, alpha, beta, ply) {
    if (depth === 0) return quiesce(p, alpha, beta);
    nodes += 1;
    if (timeUp()) return 0;
    const list = legalSuccessors(p);
    if (!list.length) return inCheck(p) ? -MATE + ply : 0;
    if (p.halfmove >= 100) return 0;
    for (const { next } of ordered(p, list)) {
      const score = -search(next, depth - 1, -beta, -alpha, ply + 1);
      if (score >= beta) return beta;
      if (score > alpha) alpha = score;
    }
    return alpha;
  }

  let best = { move: ordered(pos, root)[0].move, score: -Infinity, depth: 0 };
  for (let depth = 1; depth <= maxDepth; depth += 1) {
    let alpha = -Infinity;
    let bestHere = null;
    for (const { move, next } of ordered(pos, root, best.move)) {
      const score = -search(next, depth - 1, -Infinity, -alpha, 1);
      if (outOfTime) break;
      if (score > alpha) {
        alpha = score;
        bestHere = move;
      }
    }
    if (outOfTime) break; // an unfinished depth is not trusted
    best = { move: bestHere, score: alpha, depth };
    if (alpha >= MATE - 100) break;
  }
  return { ...best, nodes, ms: now() - started };
}
