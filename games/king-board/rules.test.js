// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { perft as boardPerft } from './board.js';
import { gameStatus, legalMoves, makeMove, moveName, parseFen, perft, repetitionKey, squareOf, START, toFen } from './rules.js';

const KIWIPETE = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';
const ENDGAME = '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1';
const PROMOTIONS = 'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1';

/** Plays moves written as from-to squares (with a promotion letter), e.g. 'e2e4', 'a7a8q'. */
function play(fen, ...moves) {
  let pos = parseFen(fen);
  for (const text of moves) {
    const move = legalMoves(pos).find((m) => `${text.slice(0, 2)}${text.slice(2, 4)}` === `${sq(m.from)}${sq(m.to)}` && (m.promotion ?? '') === (text[4] ?? ''));
    if (!move) throw new Error(`illegal move ${text} in ${toFen(pos)}`);
    pos = makeMove(pos, move);
  }
  return pos;
}
const sq = (i) => 'abcdefgh'[i % 8] + (Math.floor(i / 8) + 1);

// The rules and the engine's own board generate moves apart; both must give the published counts.
describe.each([
  ['rules', perft],
  ['engine board', boardPerft],
])('king-board move generation of the %s (perft against published counts)', (_generator, countLeaves) => {
  it.each([
    ['start', START, [20, 400, 8_902, 197_281]],
    ['tricky middlegame (castling, pins, en passant)', KIWIPETE, [48, 2_039, 97_862]],
    ['rook and pawns endgame', ENDGAME, [14, 191, 2_812, 43_238]],
    ['promotions and discovered checks', PROMOTIONS, [6, 264, 9_467]],
  ])('%s', (_name, fen, counts) => {
    counts.forEach((expected, i) => expect(countLeaves(parseFen(fen), i + 1)).toBe(expected));
  }, 60_000);
});

describe('king-board rules', () => {
  it('reads and writes positions unchanged', () => {
    for (const fen of [START, KIWIPETE, ENDGAME, PROMOTIONS]) expect(toFen(parseFen(fen))).toBe(fen);
  });

  it('keeps the en passant square only after a double step, and takes the passed pawn', () => {
    const pos = play(START, 'e2e4', 'a7a6', 'e4e5', 'd7d5');
    expect(toFen(pos).split(' ')[3]).toBe('d6');
    const after = play(toFen(pos), 'e5d6');
    expect(after.board[squareOf('d5')]).toBeNull();
  });

  it('loses castling rights when the king or a rook moves or a rook is taken', () => {
    expect(play(KIWIPETE, 'e1d1').castling).toBe('kq');
    expect(play(KIWIPETE, 'h1g1').castling).toBe('Qkq');
    expect(play('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', 'a1a8').castling).toBe('Kk');
  });
});

describe('king-board end of game', () => {
  it.each([
    ['fool’s mate', play(START, 'f2f3', 'e7e5', 'g2g4', 'd8h4'), 'checkmate'],
    ['back-rank mate', parseFen('6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1'), 'playing'],
    ['back-rank mate delivered', play('6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', 'a1a8'), 'checkmate'],
    ['stalemate: no move and no check', parseFen('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'), 'stalemate'],
    ['fifty moves without a capture or pawn move', parseFen('4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80'), 'fifty-move'],
    ['king and knight against a king', parseFen('4k3/8/8/8/8/8/8/4KN2 w - - 0 1'), 'insufficient'],
    ['a pawn can still win', parseFen('4k3/8/8/8/8/8/4P3/4K3 w - - 0 1'), 'playing'],
    ['a bishop against a bishop, both on light squares', parseFen('4k3/8/8/8/2b5/8/8/4KB2 w - - 0 1'), 'insufficient'],
    ['a bishop against a bishop on the other colour', parseFen('4k3/8/8/2b5/8/8/8/4KB2 w - - 0 1'), 'playing'],
    ['two bishops on one colour against a king', parseFen('4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1'), 'insufficient'],
    ['bishops on both colours can still mate', parseFen('4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1'), 'playing'],
    ['a bishop and a knight can still mate', parseFen('4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1'), 'playing'],
    ['two knights are not called a draw', parseFen('4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1'), 'playing'],
  ])('%s', (_name, pos, expected) => {
    expect(gameStatus(pos)).toBe(expected);
  });

  it('calls a draw on the third repetition', () => {
    let pos = parseFen(START);
    const history = [];
    for (const move of ['g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1', 'f6g8']) {
      history.push(repetitionKey(pos));
      pos = play(toFen(pos), move);
    }
    expect(gameStatus(pos, history)).toBe('repetition');
    expect(gameStatus(pos, history.slice(4))).toBe('playing');
  });

  it.each([
    // After e2e4 no black pawn stands beside e4: the position repeats the one without the square.
    ['no pawn can take en passant: the square does not count', 'e2e4', false],
    // After d7d5 the pawn on e5 can take on d6: the position differs from the same one without it.
    ['a pawn can take en passant: the square counts', 'd7d5', true],
  ])('repetition: %s', (_name, double, counts) => {
    const before = double === 'e2e4' ? START : toFen(play(START, 'e2e4', 'a7a6', 'e4e5'));
    const pos = play(before, double);
    expect(repetitionKey(pos) === repetitionKey({ ...pos, ep: -1 })).toBe(!counts);
  });
});

describe('king-board move names', () => {
  const named = (fen, text) => {
    const pos = parseFen(fen);
    const move = legalMoves(pos).find((m) => sq(m.from) + sq(m.to) + (m.promotion ?? '') === text);
    return moveName(pos, move);
  };
  it.each([
    ['a pawn step', START, 'e2e4', 'e4'],
    ['a knight', START, 'g1f3', 'Nf3'],
    ['a pawn capture names its file', play(START, 'e2e4', 'd7d5'), 'e4d5', 'exd5'],
    ['en passant', play(START, 'e2e4', 'a7a6', 'e4e5', 'd7d5'), 'e5d6', 'exd6'],
    ['short castling', KIWIPETE, 'e1g1', 'O-O'],
    ['long castling', KIWIPETE, 'e1c1', 'O-O-O'],
    ['knights on different files: the file', '4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1', 'b1d2', 'Nbd2'],
    ['rooks on one file: the rank', '4k3/R7/8/8/8/8/8/R3K3 w - - 0 1', 'a1a4', 'R1a4'],
    ['a promotion', '8/4P3/8/8/8/8/k7/4K3 w - - 0 1', 'e7e8q', 'e8=Q'],
    ['a promotion giving check', '3k4/4P3/8/8/8/8/8/4K3 w - - 0 1', 'e7e8q', 'e8=Q+'],
    ['mate', play(START, 'f2f3', 'e7e5', 'g2g4'), 'd8h4', 'Qh4#'],
  ])('%s', (_name, pos, text, expected) => {
    expect(named(typeof pos === 'string' ? pos : toFen(pos), text)).toBe(expected);
  });
});
