import { useT } from '../../base/i18n';

export type ShellView = 'hub' | 'games' | 'leaders' | 'profile';

const BUTTONS: ReadonlyArray<{ view: ShellView; label: string; glyph: string }> = [
  { view: 'hub', label: 'nav.mining', glyph: 'M12 3 4 9.5 12 21l8-11.5L12 3Zm0 0v18M4 9.5h16' },
  { view: 'games', label: 'nav.games', glyph: 'M7 8h10a4 4 0 0 1 4 4v1a3 3 0 0 1-5.4 1.8L14.5 13h-5l-1.1 1.8A3 3 0 0 1 3 13v-1a4 4 0 0 1 4-4Zm1 2.5v3M6.5 12h3M16 11h.01M18 13h.01' },
  { view: 'leaders', label: 'nav.leaders', glyph: 'M8 21h8M12 17v4M7 4h10v4a5 5 0 0 1-10 0V4Zm0 2H4a3 3 0 0 0 3 3m10-3h3a3 3 0 0 1-3 3' },
  { view: 'profile', label: 'nav.profile', glyph: 'M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8Zm-7 9a7 7 0 0 1 14 0' },
];

export function BottomBar({ current, onSelect }: { current: ShellView; onSelect(view: ShellView): void }) {
  const t = useT();
  return (
    <nav className="bottom-bar" aria-label={t('hub.mainNav')}>
      {BUTTONS.map(({ view, label, glyph }) => (
        <button
          key={view}
          type="button"
          className="bottom-bar-btn"
          aria-current={view === current ? 'page' : undefined}
          onClick={() => onSelect(view)}
        >
          <svg viewBox="0 0 24 24" width="22" height="22" aria-hidden="true">
            <path d={glyph} fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
          <span>{t(label)}</span>
        </button>
      ))}
    </nav>
  );
}
