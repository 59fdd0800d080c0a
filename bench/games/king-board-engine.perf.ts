// The chess engine of king-board: time to answer, depth reached and positions searched per second at each
// strength, over a few positions of different character; the engine before this one (from git history,
// when there is one) side by side. Target: the strongest level answers within 1 s.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { chooseMove, evaluate, STRENGTHS } from '../../games/king-board/engine.js';
import { gameStatus, legalMoves, makeMove, parseFen, repetitionKey, START } from '../../games/king-board/rules.js';
import { median } from './stats';

const BEFORE_COMMIT = '7ea2e56'; // the last engine that searched over rules.js positions
const gameDir = resolve(__dirname, '../../games/king-board');
const POSITIONS = [
  START,
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8',
  'r2q1rk1/1b2bppp/p1n1pn2/1p6/3P4/P1NBBN2/1P3PPP/R2Q1RK1 b - - 3 13',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  '6k1/5pp1/4p2p/3r4/8/1R3PP1/5K1P/8 b - - 0 40',
];

type Move = { from: number; to: number; promotion?: string };
type Answer = { move: Move; ms: number; depth: number; nodes: number };
type Engine = (fen: string, strength: string) => Answer;
type EngineModule = { chooseMove(pos: unknown, strength: string): Answer; STRENGTHS: Record<string, { ms: number }> };


/** The earlier engine, written beside a copy of today's rules (their interface is unchanged). */
async function moduleBefore(): Promise<EngineModule | null> {
  try {
    const source = execFileSync('git', ['show', `${BEFORE_COMMIT}:games/king-board/engine.js`], { cwd: gameDir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const dir = mkdtempSync(join(tmpdir(), 'king-board-before-'));
    copyFileSync(join(gameDir, 'rules.js'), join(dir, 'rules.js'));
    writeFileSync(join(dir, 'engine.js'), source);
    return (await import(join(dir, 'engine.js'))) as EngineModule;
  } catch {
    return null; // no git history here: the table shows today's engine alone
  }
}

const engineNow: Engine = (fen, strength) => chooseMove(parseFen(fen), strength)!;

function figures(engine: Engine, strength: string): string {
  const runs = POSITIONS.map((fen) => engine(fen, strength));
  const ms = runs.map((r) => r.ms);
  const rate = runs.reduce((n, r) => n + r.nodes, 0) / (ms.reduce((a, b) => a + b, 0) / 1000);
  return `${median(ms).toFixed(0).padStart(5)} ${Math.max(...ms).toFixed(0).padStart(5)}  ${runs.map((r) => r.depth).join('/').padEnd(17)} ${Math.round(rate).toLocaleString('en-US').padStart(9)}`;
}

async function engineBefore(): Promise<Engine | null> {
  const before = await moduleBefore();
  return before && ((fen, strength) => before.chooseMove(parseFen(fen), strength));
}

it('king-board engine', async () => {
  const before = await engineBefore();
  // Once over every position unmeasured, so that neither engine is timed while still being compiled.
  for (const engine of [before, engineNow]) for (const fen of POSITIONS) engine?.(fen, 'normal');
  console.log(`\n== king-board engine over ${POSITIONS.length} positions; target: hard answers within 1000 ms`);
  console.log('strength  | before: ms median  max  depths             pos/s | now: ms median  max  depths             pos/s');
  for (const strength of Object.keys(STRENGTHS)) {
    const then = before ? figures(before, strength) : '(no earlier engine)'.padEnd(47);
    console.log(`${strength.padEnd(9)} |         ${then} |      ${figures(engineNow, strength)}`);
  }
});

// Strength: today's engine against the one before at the same time a move (MATCH_MS, default 300), from
// four openings with each engine on each side; 200 plies without a result go to whoever is 3 pawns up.
const OPENINGS = [
  START,
  'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3',
  'rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5',
  'rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2',
];

it('king-board engine against the one before', async () => {
  const before = await moduleBefore();
  if (!before) return;
  const ms = Number(process.env.MATCH_MS ?? 300);
  const usual = STRENGTHS.hard.ms;
  before.STRENGTHS.hard.ms = ms;
  STRENGTHS.hard.ms = ms;
  const tally = { now: 0, before: 0, drawn: 0 };
  for (const fen of OPENINGS) {
    for (const nowPlays of ['w', 'b']) {
      let pos = parseFen(fen);
      const history: string[] = [];
      let status = 'playing';
      for (let ply = 0; ply < 200 && status === 'playing'; ply += 1) {
        const { move } = pos.turn === nowPlays ? chooseMove(pos, 'hard', { history })! : before.chooseMove(pos, 'hard');
        history.push(repetitionKey(pos));
        pos = makeMove(pos, legalMoves(pos).find((m) => m.from === move.from && m.to === move.to && m.promotion === move.promotion)!);
        status = gameStatus(pos, history);
      }
      const nowAhead = evaluate(pos) * (pos.turn === nowPlays ? 1 : -1);
      if (status === 'checkmate') tally[pos.turn === nowPlays ? 'before' : 'now'] += 1;
      else if (status === 'playing' && Math.abs(nowAhead) >= 300) tally[nowAhead > 0 ? 'now' : 'before'] += 1;
      else tally.drawn += 1;
    }
  }
  STRENGTHS.hard.ms = usual;
  console.log(`\n== king-board, ${OPENINGS.length * 2} games at ${ms} ms a move: now ${tally.now}, before ${tally.before}, drawn ${tally.drawn}`);
});
