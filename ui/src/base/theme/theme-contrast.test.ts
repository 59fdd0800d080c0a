import { describe, expect, it } from 'vitest';
import { THEMES } from './theme-table';

type Rgba = [number, number, number, number];

function parseColour(text: string): Rgba {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text.trim());
  if (hex) {
    const d = hex[1].length === 3 ? [...hex[1]].map((c) => c + c).join('') : hex[1];
    return [parseInt(d.slice(0, 2), 16), parseInt(d.slice(2, 4), 16), parseInt(d.slice(4, 6), 16), 1];
  }
  const n = (text.match(/[\d.]+/g) ?? []).map(Number);
  if (n.length < 3) throw new Error(`unreadable colour ${text}`);
  return [n[0], n[1], n[2], n[3] ?? 1];
}

/** Every colour stop of a background, gradient or plain. */
function stops(background: string): Rgba[] {
  return (background.match(/#[0-9a-f]{3,6}\b|rgba?\([^)]*\)/gi) ?? []).map(parseColour);
}

function over(top: Rgba, below: Rgba): Rgba {
  const a = top[3];
  return [0, 1, 2].map((i) => top[i] * a + below[i] * (1 - a)).concat(1) as Rgba;
}

function luminance([r, g, b]: Rgba): number {
  const lin = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

function contrast(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Body text needs 4.5:1 (WCAG AA) wherever it can sit: on the page and on both card surfaces.
describe.each(THEMES.map((theme) => [theme.id, theme] as const))('%s is legible', (_id, theme) => {
  const pages = stops(theme.bg);
  const grounds = pages.flatMap((page) => [page, over(parseColour(theme.surface), page), over(parseColour(theme.surface2), page)]);

  it.each([
    ['ink', theme.ink],
    ['inkSoft', theme.inkSoft],
    ['accent text', theme.accentText ?? theme.accent],
    // Error texts and danger actions.
    ['hot', theme.hot],
  ])('%s on page and cards ≥ 4.5', (_name, colour) => {
    for (const ground of grounds) {
      expect(contrast(over(parseColour(colour), ground), ground)).toBeGreaterThanOrEqual(4.5);
    }
  });

  it('inkOn on the accent ≥ 4.5', () => {
    expect(contrast(parseColour(theme.inkOn), parseColour(theme.accent))).toBeGreaterThanOrEqual(4.5);
  });
});
