import { useEffect, useRef } from 'react';
import { useAuthStore } from '../../account';
import { useCountUp } from '../../base/use-count-up';
import { fill, formatFixedIn, useLocaleStore, useT } from '../../base/i18n';
import { affirmationOfTheDay } from './affirmations';
import { celebrate } from './celebration';
import { STREAK_CROWN_AT, STREAK_DOTS, cookieFigures, nextThemeProgress, useFortuneCookieStore } from './fortune-cookie-store';
import './fortune-cookie.css';

const CELEBRATE_AFTER_MS = 200;
const SPARKS = 20;
const SPARK_RADIUS = 90;

export function FortuneCookieModal() {
  const visible = useFortuneCookieStore((s) => s.visible);
  const loading = useFortuneCookieStore((s) => s.loading);
  const result = useFortuneCookieStore((s) => s.result);
  const dismiss = useFortuneCookieStore((s) => s.dismiss);
  const failed = useFortuneCookieStore((s) => s.failed);
  const claim = useFortuneCookieStore((s) => s.claim);
  const walletName = useAuthStore((s) => s.user?.walletName ?? '');
  const isGuest = useAuthStore((s) => s.user?.isGuest === true);
  const t = useT();
  const locale = useLocaleStore((s) => s.locale);
  const celebrated = useRef(false);

  const { streak, earned, claimed } = cookieFigures(result);
  const shown = useCountUp(loading ? 0 : earned, 1100, earned >= 10 ? 0 : 1);

  useEffect(() => {
    if (!visible) {
      celebrated.current = false;
      return;
    }
    if (loading || failed || celebrated.current) return;
    celebrated.current = true;
    const timer = setTimeout(() => {
      celebrate().catch((err: unknown) => console.warn('[fortune-cookie] confetti failed:', err));
    }, CELEBRATE_AFTER_MS);
    return () => clearTimeout(timer);
  }, [visible, loading, failed]);

  if (!visible) return null;
  if (failed) {
    return (
      <div className="overlay cookie-overlay" onClick={dismiss}>
        <div className="cookie-modal is-failed" role="dialog" aria-modal="true" aria-labelledby="cookie-badge" onClick={(e) => e.stopPropagation()}>
          <button type="button" className="cookie-close" aria-label={t('cookie.close')} onClick={dismiss}>
            ✕
          </button>
          <span id="cookie-badge" className="cookie-badge">
            {t('cookie.failedTitle')}
          </span>
          <div className="cookie-art" aria-hidden="true">
            🥠
          </div>
          <p className="cookie-label">{t('cookie.failedBody')}</p>
          <button type="button" className="btn btn-primary btn-block" disabled={!walletName} onClick={() => void claim(walletName)}>
            {t('common.tryAgain')}
          </button>
          <button type="button" className="btn btn-block" onClick={dismiss}>
            {t('cookie.later')}
          </button>
        </div>
      </div>
    );
  }
  const { target, percent } = nextThemeProgress(streak);
  const affirmation = affirmationOfTheDay();

  return (
    <div className="overlay cookie-overlay" onClick={dismiss}>
      <div
        className="cookie-modal"
        role="dialog"
        aria-modal="true"
        aria-labelledby="cookie-badge"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="cookie-rays" aria-hidden="true" />
        <button type="button" className="cookie-close" aria-label={t('cookie.close')} onClick={dismiss}>
          ✕
        </button>
        <span id="cookie-badge" className="cookie-badge">
          {claimed ? t('cookie.claimed') : t('cookie.daily')}
        </span>
        <div className="cookie-art" aria-hidden="true">
          🥠
        </div>
        <p className="cookie-label">{t('cookie.hoursEarned')}</p>
        {loading ? (
          <div className="spinner cookie-spinner" />
        ) : (
          <>
            <div className="cookie-hours">
              <span className="cookie-sparks" aria-hidden="true">
                {Array.from({ length: SPARKS }, (_, i) => {
                  const a = (i / SPARKS) * 2 * Math.PI;
                  return (
                    <i
                      key={i}
                      style={{ transform: `translate(${Math.cos(a) * SPARK_RADIUS}px, ${Math.sin(a) * SPARK_RADIUS * 0.55}px)`, animationDelay: `${(i % 5) * 90}ms` }}
                    />
                  );
                })}
              </span>
              +{formatFixedIn(locale, shown, earned >= 10 ? 0 : 1)}
              <small>{t('mining.hoursUnit')}</small>
            </div>
            <p className="cookie-fuel">
              {isGuest
                ? fill(t('cookie.guestBank'), { n: formatFixedIn(locale, earned, earned >= 10 ? 0 : 2) })
                : fill(t('cookie.fuel'), { n: Math.round(earned * 60) })}
            </p>
            <div className="cookie-streak">
              <span>
                {fill(t('cookie.streak'), { n: streak })}
                {streak >= STREAK_CROWN_AT && <span className="cookie-crown"> 👑</span>}
              </span>
              <div className="cookie-dots" aria-hidden="true">
                {Array.from({ length: STREAK_DOTS }, (_, i) => (
                  <i key={i} className={i < streak ? 'is-lit' : ''} />
                ))}
              </div>
            </div>
            <div className="cookie-next">
              <div className="cookie-bar">
                <div className="cookie-bar-fill" style={{ width: `${percent}%` }} />
              </div>
              <span>{fill(t('cookie.nextTheme'), { n: target })}</span>
            </div>
          </>
        )}
        <blockquote className="cookie-affirmation">“{locale === 'ru' ? affirmation.ru : affirmation.en}”</blockquote>
        <p className="cookie-credit">{t('cookie.credit')}</p>
        <button type="button" className="btn btn-primary btn-block" onClick={dismiss}>
          {claimed ? t('cookie.continue') : t('cookie.claim')}
        </button>
      </div>
    </div>
  );
}
