import { LS_THEME, getEffectiveTheme, readStoredTheme, useThemeStore } from '../../base/theme/theme-store';
import type { ThemeDefinition } from '../../base/theme/theme-table';

const FALLBACK_CHANNELS = '190, 255, 6';
const DEFAULT_OVERLAY_RGB = '5 4 5';

/** "r, g, b" of a #rgb, #rrggbb or rgb()/rgba() colour; anything else gives the classic lime. */
export function colourChannels(colour: string): string {
  const text = colour.trim();
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((d) => d + d).join('') : hex[1];
    return [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16)).join(', ');
  }
  if (/^rgba?\(/i.test(text)) {
    const numbers = text.match(/-?\d+(\.\d+)?/g);
    if (numbers && numbers.length >= 3) return numbers.slice(0, 3).join(', ');
  }
  return FALLBACK_CHANNELS;
}

export function themeVariables(theme: ThemeDefinition): Record<string, string> {
  return {
    '--theme-bg': theme.bg,
    '--theme-surface': theme.surface,
    '--theme-surface2': theme.surface2,
    '--theme-border': theme.border,
    '--theme-ink': theme.ink,
    '--theme-ink-soft': theme.inkSoft,
    '--theme-ink-on': theme.inkOn,
    '--theme-accent': theme.accent,
    '--theme-accent-text': theme.accentText ?? theme.accent,
    '--theme-accent2': theme.accent2,
    '--theme-hot': theme.hot,
    '--theme-font-display': theme.fontDisplay,
    '--theme-font-body': theme.fontBody,
    '--theme-font-mono': theme.fontMono,
    '--theme-radius-sm': `${theme.radius[0]}px`,
    '--theme-radius-md': `${theme.radius[1]}px`,
    '--theme-radius-lg': `${theme.radius[2]}px`,
    '--theme-shadow-sm': theme.shadow[0],
    '--theme-shadow-md': theme.shadow[1],
    '--theme-shadow-lg': theme.shadow[2],
    '--tq-bg-overlay-rgb': theme.bgOverlayRgb ?? DEFAULT_OVERLAY_RGB,
    // Older names that game covers and early screens still read.
    '--tq-bg': theme.bg,
    '--tq-accent': theme.accent,
    '--tq-accent-rgb': colourChannels(theme.accent),
  };
}

// Set on the root for the frame of a switch: the hover transitions of buttons and cards would
// otherwise each fade to the new colours on their own, and keep style work going for most of a second.
const SWITCHING = 'data-theme-switching';
let lastSwitch = 0;

export function applyTheme(theme: ThemeDefinition, root: HTMLElement = document.documentElement): void {
  const previous = root.getAttribute('data-theme');
  if (previous === theme.id) return;
  if (previous !== null) {
    root.setAttribute(SWITCHING, '');
    const thisSwitch = ++lastSwitch;
    // Two frames on, the switch's styles have been computed without transitions; a later switch
    // keeps the attribute for its own frames.
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        if (thisSwitch === lastSwitch) root.removeAttribute(SWITCHING);
      }),
    );
  }
  for (const [name, value] of Object.entries(themeVariables(theme))) root.style.setProperty(name, value);
  root.setAttribute('data-theme', theme.id);
}

export function applyEffectiveTheme(): void {
  applyTheme(getEffectiveTheme());
}

let syncInstalled = false;

/** Another window of this profile chose a theme: follow it and drop our own preview. */
export function initMultiTabThemeSync(): void {
  if (syncInstalled) return;
  syncInstalled = true;
  window.addEventListener('storage', (event) => {
    if (event.key !== LS_THEME || !event.newValue) return;
    let theirs: ReturnType<typeof readStoredTheme>;
    try {
      const parsed: unknown = JSON.parse(event.newValue);
      theirs = readStoredTheme((parsed as { state?: unknown } | null)?.state);
    } catch {
      return;
    }
    const store = useThemeStore.getState();
    // Grants from either window are kept: writing back our older list would drop theirs.
    const extras = [...store.unlockedExtras, ...(theirs.unlockedExtras ?? []).filter((id) => !store.unlockedExtras.includes(id))];
    const granted = extras.length !== store.unlockedExtras.length;
    if (granted) useThemeStore.setState({ unlockedExtras: extras });
    const reselected = theirs.selected !== undefined && theirs.selected !== store.selected;
    // setTheme also cancels the preview timer.
    if (reselected) store.setTheme(theirs.selected as string);
    if (granted || reselected) applyEffectiveTheme();
  });
}
