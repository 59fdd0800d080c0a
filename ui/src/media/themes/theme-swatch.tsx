import type { ThemeDefinition } from './theme-table';

/** A theme drawn in its own colours, whatever theme is on screen. */
export function ThemeSwatch({ theme, size }: { theme: ThemeDefinition; size: 'small' | 'large' }) {
  return (
    <span
      className={`theme-swatch theme-swatch-${size}`}
      style={{ background: theme.bg, borderColor: theme.border, borderRadius: theme.radius[1] }}
      aria-hidden="true"
    >
      <span className="theme-swatch-card" style={{ background: theme.surface2, borderColor: theme.border }}>
        <span className="theme-swatch-ink" style={{ background: theme.ink }} />
        <span className="theme-swatch-ink is-soft" style={{ background: theme.inkSoft }} />
      </span>
      <span className="theme-swatch-dot" style={{ background: theme.accent }} />
      <span className="theme-swatch-dot is-second" style={{ background: theme.accent2 }} />
    </span>
  );
}
