// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import { afloatByLength, cellsAround, chooseShot, createSea, dailyAttempt, dailySeed, FLEET, isValidFleet, moveShip, placeFleet } from './rules.js';

const row = (start, length) => Array.from({ length }, (_, i) => start + i);
const column = (start, length) => Array.from({ length }, (_, i) => start + i * 10);
const goodFleet = [row(0, 5), row(20, 4), column(9, 3), column(55, 3), row(97, 2)];

describe('sea-grid fleet placement', () => {
  it.each([
    ['a fleet apart from each other', goodFleet, true],
    ['a ship missing', goodFleet.slice(0, 4), false],
    ['a ship of the wrong length', [row(0, 5), row(20, 4), column(9, 3), column(55, 3), row(96, 3)], false],
    ['overlapping ships', [row(0, 5), row(20, 4), column(9, 3), column(23, 3), row(97, 2)], false],
    ['ships touching side by side', [row(0, 5), row(10, 4), column(9, 3), column(55, 3), row(97, 2)], false],
    ['ships touching at a corner', [row(0, 5), row(15, 4), column(9, 3), column(55, 3), row(97, 2)], false],
    ['a ship wrapping onto the next row', [row(0, 5), row(28, 4), column(16, 3), column(55, 3), row(92, 2)], false],
    ['a bent ship', [row(0, 5), row(20, 4), [9, 19, 18], column(55, 3), row(97, 2)], false],
    ['a ship with a hole', [row(0, 5), [20, 21, 23, 24], column(9, 3), column(55, 3), row(97, 2)], false],
    ['a ship off the sea', [row(0, 5), row(20, 4), column(9, 3), column(55, 3), [98, 108]], false],
  ])('%s', (_name, ships, valid) => {
    expect(isValidFleet(ships)).toBe(valid);
  });

  it('every random fleet is valid', () => {
    const random = createRandom(42);
    for (let i = 0; i < 500; i += 1) expect(isValidFleet(placeFleet(random))).toBe(true);
  });

  it('a corner ship has only its inside neighbours around it', () => {
    expect(cellsAround([0, 1]).sort((a, b) => a - b)).toEqual([2, 10, 11, 12]);
  });
});

describe('sea-grid shots', () => {
  it('reports misses, hits, a sunk ship, repeats and defeat', () => {
    const sea = createSea([[0, 1], [30]]);
    expect(sea.shoot(5).result).toBe('miss');
    expect(sea.shoot(0).result).toBe('hit');
    expect(sea.shoot(0).result).toBe('repeat');
    expect(sea.shoot(1)).toEqual({ result: 'sunk', ship: [0, 1] });
    expect(sea.shipsLeft()).toBe(1);
    expect(sea.defeated()).toBe(false);
    expect(sea.shoot(30).result).toBe('sunk');
    expect(sea.defeated()).toBe(true);
  });

  it('the computer finishes a wounded ship along its line and never shoots a known or blocked cell', () => {
    const known = new Map([[44, 'hit'], [45, 'hit']]);
    expect([43, 46]).toContain(chooseShot(known, createRandom(1)));
    expect([34, 54, 43, 45]).toContain(chooseShot(new Map([[44, 'hit']]), createRandom(2)));
  });

  it('the computer sinks a whole fleet in fewer than 100 shots without repeating', () => {
    const random = createRandom(9);
    for (let game = 0; game < 30; game += 1) {
      const sea = createSea(placeFleet(random));
      const known = new Map();
      let shots = 0;
      while (!sea.defeated()) {
        const cell = chooseShot(known, random);
        const { result, ship } = sea.shoot(cell);
        expect(result).not.toBe('repeat');
        known.set(cell, result === 'miss' ? 'miss' : 'hit');
        if (ship) ship.forEach((c) => known.set(c, 'sunk'));
        shots += 1;
      }
      expect(shots).toBeLessThan(100);
    }
  });
});

describe('sea-grid daily puzzle', () => {
  it.each([
    ['early and late on one UTC day', '2026-03-01T00:00:01Z', '2026-03-01T23:59:59Z', true],
    ['either side of UTC midnight', '2026-03-01T23:59:59Z', '2026-03-02T00:00:00Z', false],
    ['the same instant written in another zone', '2026-03-01T23:30:00-05:00', '2026-03-02T04:31:00Z', true],
  ])('%s', (_name, a, b, same) => {
    expect(dailySeed(Date.parse(a)).seed === dailySeed(Date.parse(b)).seed).toBe(same);
  });

  it('gives everyone the same enemy fleet on a day', () => {
    const { seed, day } = dailySeed(Date.parse('2026-07-04T12:00:00Z'));
    expect(day).toBe('2026-07-04');
    expect(placeFleet(createRandom(seed))).toEqual(placeFleet(createRandom(seed)));
    expect(FLEET).toHaveLength(5);
  });
});

describe('sea-grid daily attempt', () => {
  const memory = () => {
    const items = new Map();
    return { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, v) };
  };

  it('ranks the first battle of a day only; the next day ranks again', () => {
    const storage = memory();
    const first = dailyAttempt(storage, '2026-03-01');
    expect(first.ranked).toBe(true);
    expect(dailyAttempt(storage, '2026-03-01').ranked).toBe(true); // nothing shot yet: still the day's attempt
    first.spend();
    expect(dailyAttempt(storage, '2026-03-01').ranked).toBe(false);
    expect(dailyAttempt(storage, '2026-03-02').ranked).toBe(true);
  });

  it('keeps to one ranked battle in the page where storage is refused', () => {
    const refusing = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('denied'); } };
    dailyAttempt(refusing, '2026-04-01').spend();
    expect(dailyAttempt(refusing, '2026-04-01').ranked).toBe(false);
  });
});

describe('sea-grid placing the fleet', () => {
  // 5 across at a1, 4 across at a3, 3 across at a5 and a7, 2 across at a9
  const fleet = [[0, 1, 2, 3, 4], [20, 21, 22, 23], [40, 41, 42], [60, 61, 62], [80, 81]];
  it.each([
    ['to open water', 4, 86, true, [86, 87]],
    ['turned down', 4, 80, false, [80, 90]],
    ['off the right edge', 0, 7, true, null],
    ['off the bottom', 1, 70, false, null],
    ['touching another ship at a corner', 4, 53, true, null],
    ['onto another ship', 4, 41, true, null],
  ])('a ship moved %s', (_name, index, start, across, cells) => {
    const next = moveShip(fleet, index, start, across);
    expect(next ? next[index] : null).toEqual(cells);
  });

  it('counts the ships afloat by length', () => {
    const sea = createSea(fleet);
    for (const cell of [80, 81, 40, 41, 42]) sea.shoot(cell);
    expect(afloatByLength(sea)).toEqual([[5, 1], [4, 1], [3, 1], [2, 0]]);
  });
});
