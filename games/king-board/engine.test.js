// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chooseMove, evaluate } from './engine.js';
import { parseFen, squareName, START } from './rules.js';

const named = (result) => squareName(result.move.from) + squareName(result.move.to) + (result.move.promotion ?? '');

describe('king-board engine', () => {
  it.each([
    ['mates on the back rank', '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', 'normal', 'a1a8'],
    ['takes a hanging queen', 'rnb1kbnr/pppp1ppp/8/4p1q1/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1', 'normal', 'c1g5'],
    ['promotes to a queen', '8/P6k/8/8/8/8/8/K7 w - - 0 1', 'normal', 'a7a8q'],
    ['mates with the queen the knight guards', '6rk/6pp/8/6N1/8/8/8/1Q5K w - - 0 1', 'hard', 'b1h7'],
    ['smothers the king with the knight', '6rk/6pp/8/6N1/8/8/8/6QK w - - 0 1', 'hard', 'g5f7'],
  ])('%s', (_name, fen, strength, expected) => {
    // A clock that never moves: the search reaches its full depth however busy the machine is.
    expect(named(chooseMove(parseFen(fen), strength, undefined, () => 0))).toBe(expected);
  }, 30_000);

  it('scores the start as even and a missing queen as lost, from the side to move', () => {
    expect(evaluate(parseFen(START))).toBe(0);
    expect(evaluate(parseFen('rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'))).toBeGreaterThan(800);
    expect(evaluate(parseFen('rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1'))).toBeLessThan(-800);
  });

  it('answers nothing when there is no legal move', () => {
    expect(chooseMove(parseFen('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'))).toBeNull();
  });
});
