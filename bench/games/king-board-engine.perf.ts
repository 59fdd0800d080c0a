// The chess engine of king-board: time to answer and positions searched per second at each strength,
// over a few positions of different character. Target: the strongest level answers within 1 s.
import { it } from 'vitest';
import { chooseMove, STRENGTHS } from '../../games/king-board/engine.js';
import { parseFen, START } from '../../games/king-board/rules.js';

const POSITIONS = [
  START,
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
];
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

it('king-board engine', () => {
  console.log('strength  answer ms (median, max)  depth reached  positions/s');
  for (const strength of Object.keys(STRENGTHS) as (keyof typeof STRENGTHS)[]) {
    const runs = POSITIONS.map((fen) => chooseMove(parseFen(fen), strength)!);
    const ms = runs.map((r) => r.ms);
    const rate = runs.reduce((n, r) => n + r.nodes, 0) / (ms.reduce((a, b) => a + b, 0) / 1000);
    console.log(
      `${strength.padEnd(9)} ${median(ms).toFixed(0).padStart(6)} ${Math.max(...ms).toFixed(0).padStart(6)}` +
        `            ${runs.map((r) => r.depth).join('/').padEnd(13)}  ${Math.round(rate).toLocaleString('en-US')}`,
    );
  }
});
