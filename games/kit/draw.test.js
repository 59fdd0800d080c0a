// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { wrapLines } from './draw.js';

// Every character 10 px wide, so a 100 px line holds ten.
const g = { measureText: (text) => ({ width: text.length * 10 }) };

describe('wrapLines', () => {
  it.each([
    ['short text stays on one line', 'Who wrote?', ['Who wrote?']],
    ['breaks at spaces', 'Which planet is the largest?', ['Which', 'planet is', 'the', 'largest?']],
    ['folds runs of spaces', '  two   words ', ['two words']],
    ['breaks after a hyphen', 'Rio-de-Janeiro', ['Rio-de-', 'Janeiro']],
    ['breaks after a hyphen before cutting a word', 'Электронно-вычислительная', ['Электронно', '-вычислите', 'льная']],
    ['cuts a word longer than a line between letters', 'Antidisestablishment', ['Antidisest', 'ablishment']],
    ['nothing to draw', '', []],
  ])('%s', (_name, value, lines) => {
    expect(wrapLines(g, value, 100)).toEqual(lines);
  });
});
