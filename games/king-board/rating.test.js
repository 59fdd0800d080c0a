// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { nextRating, ratingBook, START_RATING } from './rating.js';

const memory = () => {
  const items = new Map();
  return { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, v) };
};

describe('king-board rating', () => {
  it('counts a game left after the first move as a loss', () => {
    const storage = memory();
    ratingBook(storage).begin(1600);
    // the page closes; the next visit reads the booked loss
    expect(ratingBook(storage).rating).toBe(nextRating(START_RATING, 1600, 0));
    expect(ratingBook(storage).rating).toBeLessThan(START_RATING);
  });

  it.each([
    ['a win', 1],
    ['a draw', 0.5],
    ['a loss', 0],
  ])('replaces the booked loss by %s, counted from the rating before the game', (_name, result) => {
    const book = ratingBook(memory());
    const before = book.begin(1200);
    expect(book.settle(before, 1200, result)).toBe(nextRating(START_RATING, 1200, result));
    expect(book.rating).toBe(nextRating(START_RATING, 1200, result));
  });

  it('keeps the rating for the page where storage is refused', () => {
    const refusing = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('denied'); } };
    const book = ratingBook(refusing);
    const before = book.begin(800);
    expect(book.rating).toBe(nextRating(before, 800, 0));
  });

  it('never falls below 100', () => {
    expect(nextRating(100, 2400, 0)).toBe(100);
  });
});
