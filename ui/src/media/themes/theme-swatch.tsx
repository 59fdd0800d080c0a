import type { CSSProperties } from 'react';
import type { ThemeDefinition } from '../../base/theme/theme-table';

/** A theme drawn in its own colours, whatever theme is on screen. */
export function ThemeSwatch({ theme, size }: { theme: ThemeDefinition; size: 'small' | 'large' }) {
  const colours = {
    '--sw-bg': theme.bg,
    '--sw-card': theme.surface2,
    '--sw-border': theme.border,
    '--sw-ink': theme.ink,
    '--sw-ink-soft': theme.inkSoft,
    '--sw-accent': theme.accent,
    '--sw-accent2': theme.accent2,
    '--sw-radius': `${theme.radius[1]}px`,
  } as CSSProperties;
  return (
    <span className={`theme-swatch theme-swatch-${size}`} style={colours} aria-hidden="true">
      <span className="theme-swatch-card">
        <span className="theme-swatch-ink" />
        <span className="theme-swatch-ink is-soft" />
      </span>
      <span className="theme-swatch-dot" />
      <span className="theme-swatch-dot is-second" />
    </span>
  );
}
