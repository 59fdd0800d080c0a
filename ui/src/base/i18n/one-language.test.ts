import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DICTIONARY } from './dictionary';
import { fill, formatNumberIn } from './formats';

// The interface reads in one language at a time: Russian lives in the dictionary and in content kept
// per language, nowhere else; log lines keep their own wording.
const SRC = join(__dirname, '../..');
const PER_LANGUAGE = new Set(['base/i18n/dictionary.ts', 'media/fortune-cookie/affirmations.ts']);
const CYRILLIC = /[\u0400-\u04FF]/;

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sources(path);
    return /\.tsx?$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [path] : [];
  });
}

describe('one language at a time', () => {
  it('has no Russian outside the dictionary and per-language content', () => {
    const found = sources(SRC).flatMap((path) => {
      const name = relative(SRC, path);
      if (PER_LANGUAGE.has(name)) return [];
      return readFileSync(path, 'utf8')
        .split('\n')
        .map((line, i) => ({ line, at: `${name}:${i + 1}` }))
        .filter(({ line }) => CYRILLIC.test(line) && !line.includes('console.'))
        .map(({ at, line }) => `${at}: ${line.trim()}`);
    });
    expect(found).toEqual([]);
  });

  it('gives every key a text in each language, and no Russian in the English one', () => {
    // A language is named in its own words in both.
    const ownName = new Set(['settings.langRu']);
    const faults = Object.entries(DICTIONARY).flatMap(([key, entry]) => [
      ...(entry.en.trim() && entry.ru.trim() ? [] : [`${key}: empty`]),
      ...(!ownName.has(key) && CYRILLIC.test(entry.en) ? [`${key}: Russian in the English text`] : []),
    ]);
    expect(faults).toEqual([]);
  });

  it.each([
    ['en', 0.045, '0.045'],
    ['ru', 0.045, '0,045'],
    ['en', 1253, '1,253'],
    ['ru', 1253, '1\u00a0253'],
  ])('writes numbers as %s does: %s → %s', (locale, value, text) => {
    expect(formatNumberIn(locale, value, { maximumFractionDigits: 4 })).toBe(text);
  });

  it('fills every placeholder it has a value for, and leaves the others', () => {
    expect(fill('{n} of {m}, {n} again, {x}', { n: 2, m: 5 })).toBe('2 of 5, 2 again, {x}');
  });
});
