// The sliding-tile puzzle on an n × n board: tiles are numbers 1 … n²−1 in a flat array, 0 is the gap,
// solved when they run in order with the gap last.

export const SIZES = [3, 4, 5];

export const solvedBoard = (n) => Array.from({ length: n * n }, (_, i) => (i + 1) % (n * n));

export const isSolved = (tiles) => tiles.every((v, i) => v === (i + 1) % tiles.length);

/**
 * Whether moves can bring `tiles` to order: with an odd width the count of out-of-order pairs is even;
 * with an even width that count plus the gap's row counted from the bottom (from 1) is odd.
 */
export function isSolvable(tiles, n) {
  const numbers = tiles.filter(Boolean);
  let inversions = 0;
  for (let i = 0; i < numbers.length; i += 1) for (let j = i + 1; j < numbers.length; j += 1) if (numbers[i] > numbers[j]) inversions += 1;
  if (n % 2) return inversions % 2 === 0;
  const gapRowFromBottom = n - Math.floor(tiles.indexOf(0) / n);
  return (inversions + gapRowFromBottom) % 2 === 1;
}

/** A random solvable, unsolved board: a random order, with two tiles swapped when it cannot be solved. */
export function shuffledBoard(n, random) {
  for (;;) {
    const tiles = random.shuffle(solvedBoard(n));
    if (!isSolvable(tiles, n)) {
      const [a, b] = tiles.flatMap((v, i) => (v ? [i] : [])).slice(0, 2);
      [tiles[a], tiles[b]] = [tiles[b], tiles[a]];
    }
    if (!isSolved(tiles)) return tiles;
  }
}

/**
 * Slides the tile at `index` and every tile between it and the gap (same row or column) one step
 * towards the gap. Gives the new board and the number of tiles moved (0 when none can move).
 */
export function slideFrom(tiles, n, index) {
  const gap = tiles.indexOf(0);
  const sameRow = Math.floor(gap / n) === Math.floor(index / n);
  const sameColumn = gap % n === index % n;
  if (index === gap || (!sameRow && !sameColumn)) return { tiles, moved: 0 };
  const step = sameRow ? Math.sign(index - gap) : Math.sign(index - gap) * n;
  const next = [...tiles];
  let at = gap;
  while (at !== index) {
    next[at] = next[at + step];
    at += step;
  }
  next[index] = 0;
  return { tiles: next, moved: Math.abs(index - gap) / Math.abs(step) };
}

/** The cell whose tile moves into the gap when pushed in `direction` (an arrow), or -1. */
export function tileForDirection(tiles, n, direction) {
  const gap = tiles.indexOf(0);
  const row = Math.floor(gap / n);
  const column = gap % n;
  const from = { up: row < n - 1 ? gap + n : -1, down: row > 0 ? gap - n : -1, left: column < n - 1 ? gap + 1 : -1, right: column > 0 ? gap - 1 : -1 };
  return from[direction] ?? -1;
}

function manhattan(tiles, n) {
  let sum = 0;
  tiles.forEach((v, i) => {
    if (v) sum += Math.abs(Math.floor(i / n) - Math.floor((v - 1) / n)) + Math.abs((i % n) - ((v - 1) % n));
  });
  return sum;
}

/**
 * A shortest solution (iterative deepening A* on the Manhattan distance): the cells to press in order,
 * each moving one tile into the gap. Meant for small boards; `limit` bounds the search depth and
 * `budget` the positions visited (null when either runs out).
 */
export function solve(start, n, limit = 80, budget = Infinity) {
  const tiles = [...start];
  const path = [];
  let gap = tiles.indexOf(0);
  let visited = 0;
  const neighbours = (cell) => [cell - n, cell + n, cell % n ? cell - 1 : -1, cell % n < n - 1 ? cell + 1 : -1].filter((c) => c >= 0 && c < n * n);

  function search(cost, bound, h, cameFrom) {
    const f = cost + h;
    if (f > bound) return f;
    if (h === 0) return true;
    if ((visited += 1) > budget) return Infinity;
    let least = Infinity;
    for (const cell of neighbours(gap)) {
      if (cell === cameFrom) continue;
      const v = tiles[cell];
      const goalRow = Math.floor((v - 1) / n);
      const goalColumn = (v - 1) % n;
      const before = Math.abs(Math.floor(cell / n) - goalRow) + Math.abs((cell % n) - goalColumn);
      const after = Math.abs(Math.floor(gap / n) - goalRow) + Math.abs((gap % n) - goalColumn);
      const oldGap = gap;
      tiles[gap] = v;
      tiles[cell] = 0;
      gap = cell;
      path.push(cell);
      const found = search(cost + 1, bound, h - before + after, oldGap);
      if (found === true) return true;
      path.pop();
      gap = oldGap;
      tiles[cell] = v;
      tiles[gap] = 0;
      least = Math.min(least, found);
    }
    return least;
  }

  const h = manhattan(tiles, n);
  for (let bound = h; bound <= limit; ) {
    const found = search(0, bound, h, -1);
    if (found === true) return path;
    if (found === Infinity) return null;
    bound = found;
  }
  return null;
}

const HINT_BUDGET = 40_000; // positions: a few tens of milliseconds at most

/**
 * The cell to press next: the first step of a shortest solution when the solver finds one within its
 * budget (always on 3 × 3), else the move that brings the tiles closest to home, never the one that
 * undoes `last` (the cell the gap came from). -1 on a solved board.
 */
export function hint(tiles, n, last = -1) {
  if (isSolved(tiles)) return -1;
  const route = solve(tiles, n, 80, HINT_BUDGET);
  if (route?.length) return route[0];
  const gap = tiles.indexOf(0);
  const around = [gap - n, gap + n, gap % n ? gap - 1 : -1, gap % n < n - 1 ? gap + 1 : -1].filter((c) => c >= 0 && c < n * n && c !== last);
  let best = -1;
  let bestDistance = Infinity;
  for (const cell of around) {
    const distance = manhattan(slideFrom(tiles, n, cell).tiles, n);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = cell;
    }
  }
  return best;
}
