// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRandom } from '../kit/random.js';
import english from './questions.en.js';
import russian from './questions.ru.js';
import { askedMemory, CATEGORIES, pickRun, pointsFor, prepareQuestion, QUESTION_S, RUN_LENGTH } from './rules.js';

describe('trivia-run points', () => {
  it.each([
    ['at once, first of a streak', QUESTION_S, 1, { time: 100, streak: 0, total: 200 }],
    ['halfway through the clock', QUESTION_S / 2, 1, { time: 50, streak: 0, total: 150 }],
    ['on the last moment', 0, 1, { time: 0, streak: 0, total: 100 }],
    ['third in a row', 0, 3, { time: 0, streak: 40, total: 140 }],
    ['a long streak stops growing', 0, 12, { time: 0, streak: 100, total: 200 }],
    ['a clock past its limit counts as full', QUESTION_S + 5, 2, { time: 100, streak: 20, total: 220 }],
  ])('%s', (_name, remaining, streak, expected) => {
    expect(pointsFor(remaining, streak)).toMatchObject(expected);
  });
});

describe('trivia-run questions', () => {
  it('shuffles the options and keeps the right answer under its index', () => {
    const entry = ['Which planet is known as the Red Planet?', 'Mars', 'Venus', 'Jupiter', 'Mercury'];
    const places = new Set();
    const random = createRandom(3);
    for (let i = 0; i < 60; i += 1) {
      const q = prepareQuestion('science', entry, random);
      expect(q.options[q.answer]).toBe('Mars');
      expect([...q.options].sort()).toEqual([...entry.slice(1)].sort());
      places.add(q.answer);
    }
    expect(places.size).toBe(4);
  });
});

describe.each([
  ['en', english],
  ['ru', russian],
])('trivia-run runs from the %s bank', (_language, bank) => {
  it('are the run length, without repeats, spread over every category', () => {
    for (let seed = 1; seed <= 200; seed += 1) {
      const run = pickRun(bank, RUN_LENGTH, createRandom(seed));
      expect(run).toHaveLength(RUN_LENGTH);
      expect(new Set(run.map((q) => q.key)).size).toBe(RUN_LENGTH);
      const perCategory = CATEGORIES.map((c) => run.filter((q) => q.category === c).length);
      expect(Math.min(...perCategory)).toBeGreaterThanOrEqual(1);
      expect(Math.max(...perCategory)).toBeLessThanOrEqual(2);
    }
  });

  it('are the same for the same seed and differ between seeds', () => {
    const keys = (seed) => pickRun(bank, RUN_LENGTH, createRandom(seed)).map((q) => `${q.key}:${q.answer}`);
    expect(keys(42)).toEqual(keys(42));
    expect(keys(42)).not.toEqual(keys(43));
  });

  it('ask questions of earlier runs only once the fresh ones are used up', () => {
    const asked = new Set();
    const random = createRandom(9);
    const minPerCategory = Math.min(...Object.values(bank).map((list) => list.length));
    // Categories take turns, so fresh questions last as long as the smallest category allows.
    const freshRuns = Math.floor(minPerCategory / Math.ceil(RUN_LENGTH / CATEGORIES.length));
    for (let i = 0; i < freshRuns; i += 1) {
      for (const q of pickRun(bank, RUN_LENGTH, random, asked)) {
        expect(asked.has(q.key)).toBe(false);
        asked.add(q.key);
      }
    }
    // Once a category is used up its questions come back rather than the run falling short.
    expect(pickRun(bank, RUN_LENGTH, random, asked)).toHaveLength(RUN_LENGTH);
  });

  it('fall short rather than repeat when the bank is small', () => {
    const small = { science: bank.science.slice(0, 2), arts: bank.arts.slice(0, 1) };
    const run = pickRun(small, RUN_LENGTH, createRandom(1));
    expect(run.map((q) => q.category).sort()).toEqual(['arts', 'science', 'science']);
  });
});

describe('trivia-run questions asked across visits', () => {
  const memory = (items = new Map()) => ({ items, getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, v) });

  it('a later visit does not ask what an earlier one asked while fresh questions remain', () => {
    const storage = memory();
    const first = askedMemory(storage);
    const earlier = pickRun(english, RUN_LENGTH, createRandom(1), first.asked);
    earlier.forEach((q) => first.add(q.key));
    const later = pickRun(english, RUN_LENGTH, createRandom(1), askedMemory(storage).asked);
    expect(later.filter((q) => earlier.some((e) => e.key === q.key))).toEqual([]);
  });

  it('asks again the questions asked longest ago once a category runs out', () => {
    const bank = { [CATEGORIES[0]]: [['one?', 'a', 'b', 'c', 'd'], ['two?', 'a', 'b', 'c', 'd'], ['three?', 'a', 'b', 'c', 'd']] };
    const recall = askedMemory(memory());
    for (const key of ['two', 'three', 'one']) recall.add(key);
    expect(pickRun(bank, 1, createRandom(4), recall.asked)[0].key).toBe('two');
  });

  it.each([
    ['unreadable', 'not json'],
    ['not a list', '{"a":1}'],
    ['with other things than texts', '[1, null, "one"]'],
  ])('reads a stored memory that is %s without failing', (_name, stored) => {
    const recall = askedMemory(memory(new Map([['trivia-run:asked', stored]])));
    expect([...recall.asked.keys()].every((k) => typeof k === 'string')).toBe(true);
  });
});
