import { useEffect } from 'react';
import './skins.css';
import { SoundEngine } from '../../base/sound-engine';
import { useThemeStore } from '../../base/theme/theme-store';
import { DEFAULT_THEME_ID, THEMES, getTheme, type ThemeDefinition } from '../../base/theme/theme-table';
import { isUnlockedIn, nextStreakTheme, type UnlockContext } from '../../base/theme/unlock';
import { preloadThemeFonts } from './theme-fonts';
import { ThemeSwatch } from './theme-swatch';
import { fill, t as currentText, useT } from '../../base/i18n';

export function skinsFooterText(ctx: UnlockContext, t: (key: string) => string = currentText): string {
  if (ctx.whitelist) return t('skins.footerWhitelist');
  const next = nextStreakTheme(ctx);
  if (!next) return t('skins.footerAll');
  return fill(t('skins.footerNext'), { name: next.name, streak: ctx.streak, days: next.unlockDays });
}

/** Profile panel: pick an unlocked skin, or try a locked one on for a few seconds. */
export function SkinsPanel() {
  const t = useT();
  const { selected, previewing, streak, whitelist, unlockedExtras, setTheme, startPreview, stopPreview } =
    useThemeStore();
  const ctx: UnlockContext = { streak, whitelist, unlockedExtras };

  // Leaving the panel ends the fitting.
  useEffect(() => () => useThemeStore.getState().stopPreview(), []);

  const unlockedCount = THEMES.filter((theme) => isUnlockedIn(theme.id, ctx)).length;
  const shownId = previewing ?? (isUnlockedIn(selected, ctx) ? selected : DEFAULT_THEME_ID);
  const shown = (getTheme(shownId) ?? getTheme(DEFAULT_THEME_ID)) as ThemeDefinition;

  const press = (theme: ThemeDefinition) => {
    SoundEngine.play('uiClick');
    if (!isUnlockedIn(theme.id, ctx)) startPreview(theme.id);
    else if (theme.id !== selected) setTheme(theme.id);
    else stopPreview();
  };

  return (
    <section className="skins-panel" aria-label={t('skins.title')}>
      <header className="skins-head">
        <h3 className="skins-title">{t('skins.title')}</h3>
        <span className="skins-count">{whitelist ? t('skins.allUnlocked') : fill(t('skins.unlockedCount'), { n: unlockedCount })}</span>
      </header>
      <div className="skins-current">
        <ThemeSwatch theme={shown} size="large" />
        <div>
          <div className="skins-current-name">{shown.name}</div>
          <div className={previewing ? 'skins-current-state is-trying' : 'skins-current-state'}>
            {previewing ? t('skins.tryingOn') : t('skins.active')}
          </div>
          <div className="skins-current-blurb">{t(`theme.blurb.${shown.id}`)}</div>
        </div>
      </div>
      <div className="skins-grid">
        {THEMES.map((theme) => {
          const unlocked = isUnlockedIn(theme.id, ctx);
          return (
            <button
              key={theme.id}
              type="button"
              className={[
                'skins-item',
                theme.id === shownId ? 'is-shown' : '',
                unlocked ? '' : 'is-locked',
              ].join(' ')}
              aria-label={fill(t('skins.itemLabel'), { name: theme.name })}
              title={fill(t(unlocked ? 'skins.tapToApply' : 'skins.tapToPreview'), { name: theme.name })}
              onPointerEnter={() => preloadThemeFonts(theme)}
              onFocus={() => preloadThemeFonts(theme)}
              onClick={() => press(theme)}
            >
              <ThemeSwatch theme={theme} size="small" />
              <span className="skins-item-name">{theme.name}</span>
              {!unlocked && (
                <span className="skins-item-lock" aria-hidden="true">
                  {theme.comingSoon ? t('skins.soon') : fill(t('skins.lockDays'), { n: theme.unlockDays })}
                </span>
              )}
            </button>
          );
        })}
      </div>
      <p className="skins-footer">{skinsFooterText(ctx, t)}</p>
    </section>
  );
}
