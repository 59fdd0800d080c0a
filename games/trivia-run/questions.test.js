// @vitest-environment node
// The question banks are hand-written data: every entry is checked here before a player meets it.
import { describe, expect, it } from 'vitest';
import english from './questions.en.js';
import russian from './questions.ru.js';
import { CATEGORIES, questionKey } from './rules.js';

const MIN_PER_LANGUAGE = 200;
const MIN_PER_CATEGORY = 20;
const CYRILLIC = /[а-яё]/i;

describe.each([
  ['en', english],
  ['ru', russian],
])('the %s question bank', (language, bank) => {
  const entries = Object.entries(bank).flatMap(([category, list]) => list.map((entry) => ({ category, entry })));

  it('has only known categories, each well filled, and enough questions', () => {
    expect(Object.keys(bank).sort()).toEqual([...CATEGORIES].sort());
    for (const category of CATEGORIES) expect(bank[category].length, category).toBeGreaterThanOrEqual(MIN_PER_CATEGORY);
    expect(entries.length).toBeGreaterThanOrEqual(MIN_PER_LANGUAGE);
  });

  it('gives every question four distinct, non-empty options', () => {
    const faults = entries.flatMap(({ category, entry }) => {
      const [question, ...options] = entry;
      const distinct = new Set(options.map((o) => (typeof o === 'string' ? o.trim().toLowerCase() : o)));
      const wrong = [];
      if (typeof question !== 'string' || question.trim().length < 8) wrong.push('question text');
      if (options.length !== 4) wrong.push(`${options.length} options`);
      if (options.some((o) => typeof o !== 'string' || !o.trim())) wrong.push('an empty option');
      if (distinct.size !== options.length) wrong.push('repeated options');
      return wrong.length ? [`${category}: ${question} — ${wrong.join(', ')}`] : [];
    });
    expect(faults).toEqual([]);
  });

  it('asks no question twice', () => {
    const seen = new Map();
    const repeats = entries.filter(({ entry }) => {
      const key = questionKey(entry[0]);
      const again = seen.has(key);
      seen.set(key, true);
      return again;
    });
    expect(repeats.map(({ entry }) => entry[0])).toEqual([]);
  });

  it('is written in its language', () => {
    const foreign = entries.filter(({ entry }) => CYRILLIC.test(entry[0]) !== (language === 'ru'));
    expect(foreign.map(({ entry }) => entry[0])).toEqual([]);
  });
});
