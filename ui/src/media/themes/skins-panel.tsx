import { useEffect } from 'react';
import './skins.css';
import { SoundEngine } from '../../base/sound-engine';
import { useThemeStore } from '../../base/theme/theme-store';
import { DEFAULT_THEME_ID, THEMES, getTheme, type ThemeDefinition } from '../../base/theme/theme-table';
import { isUnlockedIn, nextStreakTheme, type UnlockContext } from '../../base/theme/unlock';
import { preloadThemeFonts } from './theme-fonts';
import { ThemeSwatch } from './theme-swatch';

export function skinsFooterText(ctx: UnlockContext): string {
  if (ctx.whitelist) return '* Whitelist - all skins unlocked. Tap a swatch to apply.';
  const next = nextStreakTheme(ctx);
  if (!next) return 'All streak skins unlocked. Tap a swatch to apply.';
  return `Next: ${next.name} - ${ctx.streak}/${next.unlockDays}`;
}

/** Profile panel: pick an unlocked skin, or try a locked one on for a few seconds. */
export function SkinsPanel() {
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
    <section className="skins-panel" aria-label="Skins">
      <header className="skins-head">
        <h3 className="skins-title">Skins</h3>
        <span className="skins-count">{whitelist ? '★ All unlocked' : `${unlockedCount}/8 unlocked`}</span>
      </header>
      <div className="skins-current">
        <ThemeSwatch theme={shown} size="large" />
        <div>
          <div className="skins-current-name">{shown.name}</div>
          <div className={previewing ? 'skins-current-state is-trying' : 'skins-current-state'}>
            {previewing ? 'Trying on' : 'Active'}
          </div>
          <div className="skins-current-blurb">{shown.blurb}</div>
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
              aria-label={`${theme.name} skin`}
              title={unlocked ? `${theme.name} - tap to apply` : `${theme.name} - tap to preview (8s)`}
              onPointerEnter={() => preloadThemeFonts(theme)}
              onFocus={() => preloadThemeFonts(theme)}
              onClick={() => press(theme)}
            >
              <ThemeSwatch theme={theme} size="small" />
              <span className="skins-item-name">{theme.name}</span>
              {!unlocked && (
                <span className="skins-item-lock" aria-hidden="true">
                  {theme.comingSoon ? 'soon' : `🔒 ${theme.unlockDays}d`}
                </span>
              )}
            </button>
          );
        })}
      </div>
      <p className="skins-footer">{skinsFooterText(ctx)}</p>
    </section>
  );
}
