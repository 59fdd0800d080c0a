// Gem Swap rules, free of the page. A board is rows of gems { colour, special } (null while a cell is
// empty between a clear and the refill). Three or more in a line match; four make a line gem (clears
// its row when matched), five or an L/T shape make a bomb (clears the 3 × 3 around it).

export const SIZE = 8;
export const COLOURS = 6;

/** @typedef {{ colour: number, special: null | 'row' | 'col' | 'bomb' }} Gem */
/** @typedef {(Gem | null)[][]} Board */
/** @typedef {{ cells: [number, number][], colour: number, across: boolean }} Run */

export const gem = (colour, special = null) => ({ colour, special });

const key = (x, y) => `${x},${y}`;

/** Every line of three or more gems of one colour, across and down. @param {Board} board @returns {Run[]} */
export function findRuns(board) {
  const runs = [];
  const h = board.length;
  const w = board[0].length;
  for (const across of [true, false]) {
    const outer = across ? h : w;
    const inner = across ? w : h;
    for (let a = 0; a < outer; a += 1) {
      let start = 0;
      for (let b = 1; b <= inner; b += 1) {
        const at = (i) => (across ? board[a][i] : board[i][a]);
        const same = b < inner && at(b) && at(start) && at(b).colour === at(start).colour;
        if (same) continue;
        if (b - start >= 3 && at(start)) {
          const cells = [];
          for (let i = start; i < b; i += 1) cells.push(across ? [i, a] : [a, i]);
          runs.push({ cells, colour: at(start).colour, across });
        }
        start = b;
      }
    }
  }
  return runs;
}

/** Cells a special gem takes with it when it is cleared. */
function blast(board, x, y, special) {
  const h = board.length;
  const w = board[0].length;
  const out = [];
  if (special === 'row') for (let i = 0; i < w; i += 1) out.push([i, y]);
  if (special === 'col') for (let i = 0; i < h; i += 1) out.push([x, i]);
  if (special === 'bomb') {
    for (let dy = -1; dy <= 1; dy += 1) {
      for (let dx = -1; dx <= 1; dx += 1) {
        if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) out.push([x + dx, y + dy]);
      }
    }
  }
  return out;
}

/**
 * Clears the runs (and whatever special gems among them blast), leaving nulls, and places the special
 * gems the runs earn where the match formed: at a cell the player's swap filled (`origins`, either of
 * the two) when it is in the run, else mid-run (cascades).
 * @param {Board} board @param {Run[]} runs @param {[number, number][]} origins
 */
export function clearRuns(board, runs, origins = []) {
  const next = board.map((row) => row.slice());
  const cleared = new Set();
  const queue = runs.flatMap((run) => run.cells);
  while (queue.length) {
    const [x, y] = /** @type {[number, number]} */ (queue.pop());
    if (cleared.has(key(x, y)) || !next[y][x]) continue;
    cleared.add(key(x, y));
    const special = next[y][x]?.special;
    if (special) queue.push(...blast(next, x, y, special));
  }

  const created = [];
  const inRuns = new Map();
  for (const run of runs) for (const [x, y] of run.cells) inRuns.set(key(x, y), (inRuns.get(key(x, y)) ?? 0) + 1);
  for (const run of runs) {
    const crossing = run.cells.find(([x, y]) => inRuns.get(key(x, y)) > 1);
    const origin = origins.find(([ox, oy]) => run.cells.some(([x, y]) => x === ox && y === oy));
    const at = crossing ?? origin ?? run.cells[Math.floor(run.cells.length / 2)];
    let special = null;
    if (crossing || run.cells.length >= 5) special = 'bomb';
    else if (run.cells.length === 4) special = run.across ? 'row' : 'col';
    if (special && !created.some((c) => c.x === at[0] && c.y === at[1])) created.push({ x: at[0], y: at[1], gem: gem(run.colour, special) });
  }
  for (const cell of cleared) {
    const [x, y] = cell.split(',').map(Number);
    next[y][x] = null;
  }
  for (const c of created) next[c.y][c.x] = c.gem;
  return { board: next, cleared: cleared.size, created };
}

/**
 * Lets gems fall into empty cells and fills the top from `nextColour`.
 * falls[y][x]: how many rows the gem now at (x, y) fell (new gems fall from above the board).
 */
export function collapse(board, nextColour) {
  const h = board.length;
  const w = board[0].length;
  const next = board.map((row) => row.slice());
  const falls = board.map((row) => row.map(() => 0));
  for (let x = 0; x < w; x += 1) {
    let write = h - 1;
    for (let y = h - 1; y >= 0; y -= 1) {
      if (!board[y][x]) continue;
      next[write][x] = board[y][x];
      falls[write][x] = write - y;
      write -= 1;
    }
    const missing = write + 1;
    for (let y = write; y >= 0; y -= 1) {
      next[y][x] = gem(nextColour());
      falls[y][x] = missing;
    }
  }
  return { board: next, falls };
}

/** Points for gems cleared in the n-th wave of a move (cascades pay more). */
export const wavePoints = (cleared, wave) => cleared * 10 * wave;

/** Plays out a move's matches and cascades to a still board; `origins`: the cells the swap filled. */
export function resolve(board, nextColour, origins = []) {
  let current = board;
  let score = 0;
  let waves = 0;
  for (let runs = findRuns(current); runs.length; runs = findRuns(current)) {
    waves += 1;
    const result = clearRuns(current, runs, waves === 1 ? origins : []);
    score += wavePoints(result.cleared, waves);
    current = collapse(result.board, nextColour).board;
  }
  return { board: current, score, waves };
}

export function swap(board, [ax, ay], [bx, by]) {
  const next = board.map((row) => row.slice());
  [next[ay][ax], next[by][bx]] = [next[by][bx], next[ay][ax]];
  return next;
}

export const adjacent = ([ax, ay], [bx, by]) => Math.abs(ax - bx) + Math.abs(ay - by) === 1;

/** Swaps of neighbours that make a match, one by one. */
function* moves(board) {
  const h = board.length;
  const w = board[0].length;
  for (let y = 0; y < h; y += 1) {
    for (let x = 0; x < w; x += 1) {
      for (const [bx, by] of [[x + 1, y], [x, y + 1]]) {
        if (bx >= w || by >= h) continue;
        if (findRuns(swap(board, [x, y], [bx, by])).length) yield [[x, y], [bx, by]];
      }
    }
  }
}

export const findMoves = (board) => [...moves(board)];
export const hasMove = (board) => !moves(board).next().done;

/** A board without matches that has at least one move. */
export function newBoard(random, size = SIZE) {
  for (;;) {
    const board = [];
    for (let y = 0; y < size; y += 1) {
      const row = [];
      for (let x = 0; x < size; x += 1) {
        let colour;
        do colour = random.int(COLOURS);
        while ((x >= 2 && row[x - 1].colour === colour && row[x - 2].colour === colour)
          || (y >= 2 && board[y - 1][x].colour === colour && board[y - 2][x].colour === colour));
        row.push(gem(colour));
      }
      board.push(row);
    }
    if (hasMove(board)) return board;
  }
}

/** Rearranges the same gems until the board has no match and a move; a fresh board if none is found. */
export function shuffleBoard(board, random) {
  const gems = board.flat();
  const w = board[0].length;
  for (let attempt = 0; attempt < 100; attempt += 1) {
    random.shuffle(gems);
    const next = board.map((row, y) => row.map((_, x) => gems[y * w + x]));
    if (!findRuns(next).length && hasMove(next)) return next;
  }
  return newBoard(random, board.length);
}

/** The score a level asks for within its moves: a steady climb (700, 950, 1200, …) that skill keeps up with. */
export const MOVES_PER_LEVEL = 20;
export const goalFor = (level) => 700 + 250 * (level - 1);
