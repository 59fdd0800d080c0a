// king-board against a reference engine it did not write: each level plays stockfish held to a rating
// (UCI_Elo) at about the level's own time a move, from several openings with colours alternating. Prints
// the score per setting and, per level, the rating that best explains its results (maximum likelihood
// over all its games) with a 95 % interval; game.js rates its opponents from these figures.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { it } from 'vitest';
import { chooseMove, STRENGTHS } from '../../games/king-board/engine.js';
import { gameStatus, legalSuccessors, parseFen, repetitionKey, squareName, START, toFen } from '../../games/king-board/rules.js';

const GAMES = Number(process.env.GAMES_PER_SETTING ?? 8);
const MAX_PLIES = 240; // longer games are called drawn
// Which reference ratings each level meets (stockfish's UCI_Elo starts at 1350).
const SETTINGS: [string, number][] = [
  ['easy', 1350],
  ['normal', 1350], ['normal', 1600],
  ['hard', 1600], ['hard', 1850], ['hard', 2100],
];
// Openings as moves from the start: open, semi-open, closed and flank games.
const OPENINGS = [
  ['e2e4', 'e7e5', 'g1f3', 'b8c6'],
  ['e2e4', 'c7c5', 'g1f3', 'd7d6'],
  ['d2d4', 'd7d5', 'c2c4', 'e7e6'],
  ['d2d4', 'g8f6', 'c2c4', 'g7g6'],
  ['c2c4', 'e7e5', 'b1c3', 'g8f6'],
  ['e2e4', 'e7e6', 'd2d4', 'd7d5'],
  ['g1f3', 'd7d5', 'g2g3', 'g8f6'],
  ['e2e4', 'c7c6', 'd2d4', 'd7d5'],
];

type Pos = ReturnType<typeof parseFen>;
const uci = (m: { from: number; to: number; promotion?: string }) => squareName(m.from) + squareName(m.to) + (m.promotion ?? '');

function stockfishPath(): string {
  for (const path of ['/usr/games/stockfish', '/usr/bin/stockfish']) if (existsSync(path)) return path;
  return execFileSync('sh', ['-c', 'command -v stockfish'], { encoding: 'utf8' }).trim();
}

/** A stockfish process speaking UCI: `ask` sends lines and resolves with the first line matching `until`. */
function startReference() {
  const child: ChildProcessWithoutNullStreams = spawn(stockfishPath(), [], { stdio: ['pipe', 'pipe', 'pipe'] });
  let buffer = '';
  let waiting: { until: RegExp; resolve: (line: string) => void } | null = null;
  child.stdout.on('data', (chunk: Buffer) => {
    buffer += chunk.toString();
    let cut;
    while ((cut = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, cut).trim();
      buffer = buffer.slice(cut + 1);
      if (waiting && waiting.until.test(line)) {
        const { resolve } = waiting;
        waiting = null;
        resolve(line);
      }
    }
  });
  const ask = (lines: string[], until: RegExp) =>
    new Promise<string>((resolve) => {
      waiting = { until, resolve };
      child.stdin.write(`${lines.join('\n')}\n`);
    });
  return {
    async rate(elo: number) {
      await ask(['uci'], /^uciok/);
      await ask(['setoption name Threads value 1', 'setoption name Hash value 16', 'setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${elo}`, 'isready'], /^readyok/);
    },
    async move(startFen: string, moves: string[], ms: number): Promise<string> {
      const line = await ask([`position fen ${startFen} moves ${moves.join(' ')}`.trim(), `go movetime ${ms}`], /^bestmove /);
      return line.split(/\s+/)[1];
    },
    newGame: () => ask(['ucinewgame', 'isready'], /^readyok/),
    close: () => child.kill(),
  };
}

/** One game: 1, ½ or 0 for king-board. */
async function playGame(reference: ReturnType<typeof startReference>, level: string, opening: string[], ourColour: 'w' | 'b', seed: number): Promise<number> {
  await reference.newGame();
  let pos: Pos = parseFen(START);
  const history: string[] = [];
  const moves: string[] = [];
  const playUci = (text: string) => {
    const choice = legalSuccessors(pos).find((s) => uci(s.move) === text);
    if (!choice) throw new Error(`illegal ${text} in ${toFen(pos)}`);
    history.push(repetitionKey(pos));
    pos = choice.next;
    moves.push(text);
  };
  opening.forEach(playUci);
  for (let ply = 0; ply < MAX_PLIES; ply += 1) {
    const status = gameStatus(pos, history);
    if (status === 'checkmate') return pos.turn === ourColour ? 0 : 1;
    if (status !== 'playing') return 0.5;
    if (pos.turn === ourColour) {
      const answer = chooseMove(pos, level, { seed: seed + ply, history: [...history] });
      playUci(uci(answer!.move));
    } else {
      playUci(await reference.move(START, moves, STRENGTHS[level as keyof typeof STRENGTHS].ms));
    }
  }
  return 0.5;
}

const expected = (rating: number, opponent: number) => 1 / (1 + 10 ** ((opponent - rating) / 400));

/** The rating that best explains scores against several opponents, with its standard error. */
function estimate(results: { opponent: number; score: number; games: number }[]) {
  let rating = 1500;
  for (let i = 0; i < 100; i += 1) {
    // Newton steps on the log-likelihood of the logistic model (draws count as half a win)
    let gradient = 0;
    let information = 0;
    for (const r of results) {
      const p = expected(rating, r.opponent);
      gradient += r.score - r.games * p;
      information += r.games * p * (1 - p);
    }
    const k = Math.LN10 / 400;
    const step = gradient / (k * information);
    rating = Math.max(0, Math.min(3500, rating + step));
    if (Math.abs(step) < 0.01) break;
  }
  const k = Math.LN10 / 400;
  const information = results.reduce((sum, r) => sum + r.games * expected(rating, r.opponent) * (1 - expected(rating, r.opponent)), 0) * k * k;
  return { rating, error: 1 / Math.sqrt(information) };
}

it('king-board strength against stockfish', async () => {
  const reference = startReference();
  const load = execFileSync('uptime', { encoding: 'utf8' }).trim();
  // Printed together at the end: the runner keeps only what follows the first heading of one block.
  const out = [`== king-board against stockfish (UCI_Elo), ${GAMES} games a setting, ${load}`, 'level   ms/move  opponent  games   score   W-D-L'];
  const byLevel = new Map<string, { opponent: number; score: number; games: number }[]>();
  try {
    for (const [level, elo] of SETTINGS) {
      await reference.rate(elo);
      let score = 0;
      const tally = [0, 0, 0];
      for (let game = 0; game < GAMES; game += 1) {
        const opening = OPENINGS[Math.floor(game / 2) % OPENINGS.length];
        const result = await playGame(reference, level, opening, game % 2 ? 'b' : 'w', 1000 * game + elo);
        score += result;
        tally[result === 1 ? 0 : result === 0.5 ? 1 : 2] += 1;
      }
      const ms = STRENGTHS[level as keyof typeof STRENGTHS].ms;
      out.push(`${level.padEnd(7)} ${String(ms).padStart(7)}  ${String(elo).padStart(8)}  ${String(GAMES).padStart(5)}  ${(score / GAMES).toFixed(2).padStart(6)}   ${tally.join('-')}`);
      byLevel.set(level, [...(byLevel.get(level) ?? []), { opponent: elo, score, games: GAMES }]);
    }
  } finally {
    reference.close();
  }
  out.push(`load at the end: ${execFileSync('uptime', { encoding: 'utf8' }).trim()}`);
  out.push('== rating estimate per level (maximum likelihood over its games, 95 % interval)');
  for (const [level, results] of byLevel) {
    const { rating, error } = estimate(results);
    out.push(`${level.padEnd(7)} ${Math.round(rating)}  (${Math.round(rating - 1.96 * error)}–${Math.round(rating + 1.96 * error)})`);
  }
  console.log(out.join('\n'));
});
