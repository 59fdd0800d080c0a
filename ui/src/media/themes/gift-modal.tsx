import { useEffect } from 'react';
import './skins.css';
import { useGiftStore } from './gift-store';
import { useThemeStore } from '../../base/theme/theme-store';
import { getTheme } from '../../base/theme/theme-table';
import { fireGiftConfetti } from './confetti';
import { fill, useT } from '../../base/i18n';

const MILESTONES: ReadonlyArray<{ id: string; days: number }> = [
  { id: 'ghibli', days: 7 },
  { id: 'cyber', days: 14 },
  { id: 'pop', days: 21 },
  { id: 'vapor', days: 28 },
];

/** A one-time present: a free skin, drawn in its own colours. */
export function GiftModal() {
  const t = useT();
  const isOpen = useGiftStore((s) => s.isOpen);
  const theme = useGiftStore((s) => (s.giftThemeId ? getTheme(s.giftThemeId) : undefined));
  const shown = isOpen && !!theme;

  useEffect(() => {
    if (shown) void fireGiftConfetti();
  }, [shown]);

  if (!shown || !theme) return null;

  const applyNow = () => {
    const store = useThemeStore.getState();
    store.unlockTheme(theme.id);
    store.setTheme(theme.id);
    useGiftStore.getState().close();
  };
  const later = () => {
    useThemeStore.getState().unlockTheme(theme.id);
    useGiftStore.getState().close();
  };

  const chips = [theme.bg, theme.surface, theme.accent, theme.accent2 || theme.accent];
  return (
    <div className="gift-backdrop" role="dialog" aria-modal="true" aria-label={fill(t('gift.label'), { name: theme.name })}>
      <div
        className="gift-card"
        style={{
          background: theme.bg,
          color: theme.ink,
          borderColor: theme.border,
          borderRadius: theme.radius[2],
          boxShadow: theme.shadow[2],
          fontFamily: theme.fontBody,
        }}
      >
        <div className="gift-badges">
          <span className="gift-badge" style={{ background: theme.accent, color: theme.inkOn }}>
            {t('gift.unlocked')}
          </span>
          <span className="gift-badge is-plain" style={{ borderColor: theme.border, color: theme.inkSoft }}>
            {t('gift.gift')}
          </span>
        </div>
        <div className="gift-emoji" aria-hidden="true">
          🎁
        </div>
        <div className="gift-kind" style={{ color: theme.inkSoft }}>
          {t('gift.skin')}
        </div>
        <div className="gift-name" style={{ fontFamily: theme.fontDisplay, color: theme.accentText ?? theme.accent }}>
          {theme.name}
        </div>
        <div className="gift-palette">
          <span className="gift-label" style={{ color: theme.inkSoft }}>
            {t('gift.palette')}
          </span>
          <div className="gift-chips">
            {chips.map((chip, i) => (
              <span key={i} className="gift-chip" style={{ background: chip, borderColor: theme.border }} />
            ))}
          </div>
        </div>
        <div className="gift-next" style={{ background: theme.surface2, borderColor: theme.border }}>
          <div className="gift-next-head">
            <span>{t('gift.next')}</span>
            <span style={{ color: theme.inkSoft }}>{t('gift.streak')}</span>
          </div>
          <ul className="gift-milestones">
            {MILESTONES.map((m) => (
              <li key={m.id}>
                <span>{getTheme(m.id)?.name}</span>
                <span style={{ color: theme.accentText ?? theme.accent }}>{fill(t('gift.days'), { n: m.days })}</span>
              </li>
            ))}
          </ul>
        </div>
        <button
          type="button"
          className="gift-apply"
          style={{ background: theme.accent, color: theme.inkOn, borderRadius: theme.radius[1] }}
          onClick={applyNow}
        >
          {t('gift.apply')}
        </button>
        <button type="button" className="gift-later" style={{ color: theme.inkSoft }} onClick={later}>
          {t('gift.later')}
        </button>
      </div>
    </div>
  );
}
