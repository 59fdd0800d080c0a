// Applies the hub's theme tokens as CSS variables and keeps a resolved colour set for canvas drawing.

const COLOUR_TOKENS = ['surface', 'surface2', 'border', 'ink', 'inkSoft', 'inkOn', 'accent', 'accent2', 'hot'];
const FONT_TOKENS = ['fontDisplay', 'fontBody', 'fontMono'];
const kebab = (name) => name.replace(/[A-Z0-9]/g, (c) => `-${c.toLowerCase()}`);

// A token ends up inside a style property, never in markup; this keeps it to one plain value.
const isPlainValue = (value) => typeof value === 'string' && value.length < 300 && !/[;{}<>]/.test(value);

/** @param {Record<string, unknown>} tokens */
export function applyTheme(tokens) {
  const root = document.documentElement.style;
  if (isPlainValue(tokens.bg)) root.setProperty('--bg', tokens.bg);
  for (const name of [...COLOUR_TOKENS, ...FONT_TOKENS]) {
    if (isPlainValue(tokens[name])) root.setProperty(`--${kebab(name)}`, tokens[name]);
  }
  if (Array.isArray(tokens.radius) && tokens.radius.every((r) => typeof r === 'number' || isPlainValue(r))) {
    tokens.radius.slice(0, 3).forEach((r, i) => root.setProperty(`--radius-${i + 1}`, typeof r === 'number' ? `${r}px` : r));
  }
}

/**
 * The theme's colours (and display font) as the canvas needs them.
 * @returns {Record<string, string>}
 */
export function themeColours() {
  const style = getComputedStyle(document.documentElement);
  const out = {};
  for (const name of COLOUR_TOKENS) out[name] = style.getPropertyValue(`--${kebab(name)}`).trim();
  out.font = style.getPropertyValue('--font-display').trim() || 'sans-serif';
  return out;
}
