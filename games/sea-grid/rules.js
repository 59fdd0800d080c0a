// Fleet battle on a 10 × 10 sea. Cells are numbered row by row (0 … 99); a ship is the list of its cells.
// Ships lie straight and never touch, not even at a corner.

export const SIZE = 10;
export const FLEET = [5, 4, 3, 3, 2];

const rowOf = (cell) => Math.floor(cell / SIZE);
const columnOf = (cell) => cell % SIZE;

/** The cells around a ship (edges and corners), inside the sea and not part of it. */
export function cellsAround(ship) {
  const around = new Set();
  for (const cell of ship) {
    for (let dr = -1; dr <= 1; dr += 1) {
      for (let dc = -1; dc <= 1; dc += 1) {
        const r = rowOf(cell) + dr;
        const c = columnOf(cell) + dc;
        if (r >= 0 && r < SIZE && c >= 0 && c < SIZE) around.add(r * SIZE + c);
      }
    }
  }
  for (const cell of ship) around.delete(cell);
  return [...around];
}

/** Whether `ships` is a fleet of the lengths in `fleet`, each straight, inside the sea, none touching. */
export function isValidFleet(ships, fleet = FLEET) {
  const lengths = ships.map((s) => s.length).sort();
  if (lengths.join() !== [...fleet].sort().join()) return false;
  const taken = new Set();
  for (const ship of ships) {
    if (!ship.every((cell) => Number.isInteger(cell) && cell >= 0 && cell < SIZE * SIZE)) return false;
    const across = ship.every((cell) => rowOf(cell) === rowOf(ship[0]));
    const down = ship.every((cell) => columnOf(cell) === columnOf(ship[0]));
    const sorted = [...ship].sort((a, b) => a - b);
    const step = across ? 1 : SIZE;
    if (!(across || down) || !sorted.every((cell, i) => i === 0 || cell - sorted[i - 1] === step)) return false;
    for (const cell of ship) if (taken.has(cell)) return false;
    ship.forEach((cell) => taken.add(cell));
  }
  return ships.every((ship, i) => ships.every((other, j) => i === j || !cellsAround(ship).some((cell) => other.includes(cell))));
}

/** A random valid fleet: the longest ships first, each at a random free spot. */
export function placeFleet(random, fleet = FLEET) {
  for (;;) {
    const ships = [];
    const blocked = new Set();
    for (const length of [...fleet].sort((a, b) => b - a)) {
      const spots = [];
      for (let cell = 0; cell < SIZE * SIZE; cell += 1) {
        for (const step of [1, SIZE]) {
          const ship = Array.from({ length }, (_, i) => cell + i * step);
          const fits = step === 1 ? columnOf(cell) + length <= SIZE : rowOf(cell) + length <= SIZE;
          if (fits && ship.every((c) => !blocked.has(c))) spots.push(ship);
        }
      }
      if (!spots.length) break;
      const ship = random.pick(spots);
      ships.push(ship);
      [...ship, ...cellsAround(ship)].forEach((c) => blocked.add(c));
    }
    if (ships.length === fleet.length) return ships;
  }
}

/**
 * One side of the battle: its ships and the shots taken at them. `shoot` gives 'miss', 'hit', 'sunk'
 * (with the ship) or 'repeat' for a cell already shot.
 */
export function createSea(ships) {
  const shots = new Map(); // cell → 'miss' | 'hit'
  const shipAt = new Map(ships.flatMap((ship) => ship.map((cell) => [cell, ship])));
  const isSunk = (ship) => ship.every((cell) => shots.get(cell) === 'hit');
  return {
    ships,
    shots,
    shipAt,
    isSunk,
    shoot(cell) {
      if (shots.has(cell)) return { result: 'repeat' };
      const ship = shipAt.get(cell);
      shots.set(cell, ship ? 'hit' : 'miss');
      if (!ship) return { result: 'miss' };
      return isSunk(ship) ? { result: 'sunk', ship } : { result: 'hit' };
    },
    shipsLeft: () => ships.filter((ship) => !isSunk(ship)).length,
    defeated: () => ships.every(isSunk),
  };
}

/**
 * The computer's next shot at a sea it sees as `known` (cell → 'miss' | 'hit' | 'sunk'): it finishes a
 * wounded ship along its line, otherwise hunts on a checkerboard (the smallest ship covers two cells), and
 * never shoots next to a sunk ship.
 */
export function chooseShot(known, random) {
  const blocked = new Set();
  const sunk = [...known].filter(([, state]) => state === 'sunk').map(([cell]) => cell);
  cellsAround(sunk).forEach((cell) => blocked.add(cell));
  const open = (cell) => cell >= 0 && cell < SIZE * SIZE && !known.has(cell) && !blocked.has(cell);
  const neighbours = (cell) => [
    rowOf(cell) > 0 ? cell - SIZE : -1, rowOf(cell) < SIZE - 1 ? cell + SIZE : -1,
    columnOf(cell) > 0 ? cell - 1 : -1, columnOf(cell) < SIZE - 1 ? cell + 1 : -1,
  ].filter(open);

  const wounded = [...known].filter(([, state]) => state === 'hit').map(([cell]) => cell).sort((a, b) => a - b);
  if (wounded.length >= 2) {
    const across = rowOf(wounded[0]) === rowOf(wounded[1]);
    const step = across ? 1 : SIZE;
    const first = wounded[0];
    const last = wounded[wounded.length - 1];
    const ends = [first - step, last + step].filter((cell) => open(cell) && (!across || rowOf(cell) === rowOf(first)));
    if (ends.length) return random.pick(ends);
  }
  const around = wounded.flatMap(neighbours);
  if (around.length) return random.pick(around);
  const free = Array.from({ length: SIZE * SIZE }, (_, cell) => cell).filter(open);
  const checkerboard = free.filter((cell) => (rowOf(cell) + columnOf(cell)) % 2 === 0);
  return random.pick(checkerboard.length ? checkerboard : free);
}

/** The day's puzzle: the UTC date as text and a seed made from it, the same for everyone on that day. */
export function dailySeed(now = Date.now()) {
  const day = new Date(now).toISOString().slice(0, 10);
  let hash = 2166136261;
  for (const ch of `sea-grid:${day}`) hash = Math.imul(hash ^ ch.charCodeAt(0), 16777619) >>> 0;
  return { day, seed: hash };
}

/**
 * The fleet with ship `index` laid from `start` across (or down), or null where it would leave the sea or
 * touch another ship.
 */
export function moveShip(ships, index, start, across) {
  const length = ships[index].length;
  if (across ? columnOf(start) + length > SIZE : rowOf(start) + (length - 1) >= SIZE) return null;
  const ship = Array.from({ length }, (_, i) => start + i * (across ? 1 : SIZE));
  const next = ships.map((s, i) => (i === index ? ship : s));
  return isValidFleet(next) ? next : null;
}

/** How many ships of each length are still afloat, longest first: [[5, 1], [4, 1], [3, 2], [2, 0]]. */
export function afloatByLength(sea) {
  const lengths = [...new Set(FLEET)].sort((a, b) => b - a);
  return lengths.map((length) => [length, sea.ships.filter((s) => s.length === length && !sea.isSunk(s)).length]);
}

/**
 * The ranked attempt of the day: the first battle a player starts on a UTC day counts for the board;
 * later ones that day are practice. `storage` remembers the day of the last ranked battle.
 */
let spentInPage = ''; // where storage is refused, one ranked attempt a page

export function dailyAttempt(storage, day) {
  const KEY = 'sea-grid:ranked-day';
  let usedDay = '';
  try {
    usedDay = storage?.getItem(KEY) ?? '';
  } catch {
    // unreadable: the page's own memory still counts
  }
  const ranked = usedDay !== day && spentInPage !== day;
  return {
    ranked,
    /** the battle has begun (first shot): the day's attempt is spent */
    spend() {
      if (!ranked) return;
      spentInPage = day;
      try {
        storage?.setItem(KEY, day);
      } catch {
        // refused: the page remembers
      }
    },
  };
}
