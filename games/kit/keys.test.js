// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isPauseKey, latinKey } from './keys.js';

describe('latinKey', () => {
  it.each([
    ['a Latin letter stays', 'f', 'KeyF', 'f'],
    ['a Latin capital stays', 'F', 'KeyF', 'F'],
    ['a Russian letter is the Latin one of its key', 'а', 'KeyF', 'f'],
    ['a Russian capital keeps its case', 'А', 'KeyF', 'F'],
    ['the Russian key for P pauses too', 'з', 'KeyP', 'p'],
    ['a Russian letter on a punctuation key stays', 'х', 'BracketLeft', 'х'],
    ['digits stay', '1', 'Digit1', '1'],
    ['named keys stay', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft'],
    ['space stays', ' ', 'Space', ' '],
    ['a missing code leaves the key', 'а', undefined, 'а'],
  ])('%s', (_name, key, code, expected) => {
    expect(latinKey(key, code)).toBe(expected);
  });

  it.each([['p', true], ['P', true], ['Escape', true], ['Enter', false], ['з', false]])('pause key %s: %s', (key, expected) => {
    expect(isPauseKey(key)).toBe(expected);
  });
});
