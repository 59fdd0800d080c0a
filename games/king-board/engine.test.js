// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chooseMove, evaluate, scoreAtDepth } from './engine.js';
import { legalMoves, makeMove, parseFen, repetitionKey, squareName, START } from './rules.js';
import { createThinker, MAIN_THREAD } from './thinker.js';

const named = (result) => squareName(result.move.from) + squareName(result.move.to) + (result.move.promotion ?? '');
// A clock that never moves: the search reaches the depth asked however busy the machine is.
const frozen = { now: () => 0 };
const MATE = 30_000;

describe('king-board engine', () => {
  it.each([
    ['mates on the back rank', '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', 'normal', 'a1a8'],
    ['takes a hanging queen', 'rnb1kbnr/pppp1ppp/8/4p1q1/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1', 'normal', 'c1g5'],
    ['promotes to a queen', '8/P6k/8/8/8/8/8/K7 w - - 0 1', 'normal', 'a7a8q'],
    ['mates with the queen the knight guards', '6rk/6pp/8/6N1/8/8/8/1Q5K w - - 0 1', 'hard', 'b1h7'],
    ['smothers the king with the knight', '6rk/6pp/8/6N1/8/8/8/6QK w - - 0 1', 'hard', 'g5f7'],
    ['cuts the king off before the ladder mate', '7k/8/8/8/8/8/1R6/R5K1 w - - 0 1', 'hard', 'b2b7'],
  ])('%s', (_name, fen, strength, expected) => {
    expect(named(chooseMove(parseFen(fen), strength, { ...frozen, depth: 6 }))).toBe(expected);
  }, 30_000);

  it('scores a mate by its distance', () => {
    const score = (fen) => chooseMove(parseFen(fen), 'hard', { ...frozen, depth: 6 }).score;
    expect(score('6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1')).toBe(MATE - 1);
    expect(score('7k/8/8/8/8/8/1R6/R5K1 w - - 0 1')).toBe(MATE - 3);
    expect(score('7k/8/8/8/8/8/1R6/R5K1 b - - 0 1')).toBeLessThan(MATE / 2); // Black to move escapes it
  });

  // Neither the table nor the order of moves may change what alpha-beta finds at a fixed depth.
  it.each([
    ['start', START, 4, false],
    ['open game', 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3', 4, false],
    ['tricky middlegame', 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', 3, true],
    ['rook and pawns endgame', '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1', 5, false],
    ['king and rook against a king', '8/8/8/4k3/8/8/8/4K2R w K - 0 1', 5, false],
    ['mate in one', '6rk/6pp/8/6N1/8/8/8/1Q5K w - - 0 1', 4, false],
  ])('the transposition table keeps the plain search’s score: %s', (_name, fen, depth, plainOrdered) => {
    const pos = parseFen(fen);
    expect(scoreAtDepth(pos, depth)).toBe(scoreAtDepth(pos, depth, { useTable: false, ordering: plainOrdered }));
  }, 30_000);

  it('steers clear of the game’s earlier positions when it is ahead (a repetition only draws)', () => {
    const pos = parseFen('8/8/8/3k4/8/8/8/4K2Q w - - 10 40');
    const first = chooseMove(pos, 'hard', { ...frozen, depth: 4 });
    const seen = repetitionKey(makeMove(pos, legalMoves(pos).find((m) => m.from === first.move.from && m.to === first.move.to)));
    // The game went: that position, two moves, this one.
    const between = ['8/8/8/8/8/8/8/K6k w - -', '8/8/8/8/8/8/8/K6k b - -'];
    const second = chooseMove(pos, 'hard', { ...frozen, depth: 4, history: [seen, ...between] });
    expect(named(second)).not.toBe(named(first));
    expect(second.score).toBeGreaterThan(500);
  });

  it('slips now and then at the easy level only, and only when given a seed', () => {
    const answers = (strength, seeds) => new Set(seeds.map((seed) => named(chooseMove(parseFen(START), strength, { ...frozen, seed }))));
    const seeds = Array.from({ length: 12 }, (_, i) => i + 1);
    expect(answers('easy', seeds).size).toBeGreaterThan(2);
    expect(answers('easy', [undefined, undefined]).size).toBe(1);
    expect(answers('normal', [undefined]).size).toBe(1);
  });

  it('scores the start as even and a missing queen as lost, from the side to move', () => {
    expect(evaluate(parseFen(START))).toBe(0);
    expect(evaluate(parseFen('rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'))).toBeGreaterThan(800);
    expect(evaluate(parseFen('rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1'))).toBeLessThan(-800);
  });

  it('answers nothing when there is no legal move', () => {
    expect(chooseMove(parseFen('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'))).toBeNull();
  });

  it('thinks on the page’s thread where no worker can start', async () => {
    const thinker = createThinker();
    expect(thinker.path).toBe(MAIN_THREAD);
    const answer = await thinker.think(parseFen('6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1'), 'easy');
    expect(named(answer)).toBe('a1a8');
  });
});
