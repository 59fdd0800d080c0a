import { fill, useT } from '../../base/i18n';
import { ONBOARDING_STEPS, useOnboardingStore } from './onboarding-store';

/** The two steps; loaded by the shell only when a step is due. */
export function OnboardingOverlay() {
  const t = useT();
  const step = useOnboardingStore((s) => s.step);
  const next = useOnboardingStore((s) => s.next);
  const finish = useOnboardingStore((s) => s.finish);
  if (step !== 1 && step !== 2) return null;

  return (
    <div className="overlay onboarding" role="dialog" aria-modal="true" aria-labelledby="onboarding-title">
      <div className="onboarding-card">
        <div className="onboarding-marks" aria-hidden="true">
          {Array.from({ length: ONBOARDING_STEPS }, (_, i) => {
            const mark = i + 1 < step ? 'done' : i + 1 === step ? 'current' : 'pending';
            return <span key={i} className={`onboarding-mark is-${mark}`} />;
          })}
        </div>
        {step === 1 ? (
          <>
            <div className="onboarding-art" aria-hidden="true">
              <span className="onboarding-art-glyph">🎮</span>
              <span className="onboarding-art-plus">+1h</span>
            </div>
            <h2 id="onboarding-title" className="onboarding-title">
              {t('onboarding.playTitle')}
            </h2>
            <p className="onboarding-text">
              {t('onboarding.playText')}
            </p>
          </>
        ) : (
          <>
            <ProgressRing />
            <h2 id="onboarding-title" className="onboarding-title">
              {t('onboarding.mineTitle')}
            </h2>
            <p className="onboarding-text">
              {t('onboarding.mineText')}
            </p>
          </>
        )}
        <div className="onboarding-actions">
          <button type="button" className="btn btn-ghost" onClick={finish}>
            {t('onboarding.skip')}
          </button>
          {step === 1 ? (
            <button type="button" className="btn btn-primary" onClick={next}>
              {t('onboarding.continue')}
            </button>
          ) : (
            <button type="button" className="btn btn-primary" onClick={finish}>
              {t('onboarding.done')}
            </button>
          )}
        </div>
        <p className="onboarding-count">
          {fill(t('onboarding.count'), { step, n: ONBOARDING_STEPS })}
        </p>
      </div>
    </div>
  );
}

const RING_R = 34;
const RING_LEN = 2 * Math.PI * RING_R;

function ProgressRing() {
  return (
    <svg className="onboarding-ring" viewBox="0 0 88 88" width="96" height="96" aria-hidden="true">
      <circle cx="44" cy="44" r={RING_R} fill="none" stroke="rgba(255,236,214,0.1)" strokeWidth="7" />
      <circle
        cx="44"
        cy="44"
        r={RING_R}
        fill="none"
        stroke="url(#onb-ring)"
        strokeWidth="7"
        strokeLinecap="round"
        strokeDasharray={`${RING_LEN * 0.7} ${RING_LEN}`}
        transform="rotate(-90 44 44)"
      />
      <defs>
        <linearGradient id="onb-ring" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#ffd66b" />
          <stop offset="1" stopColor="#ff7a2f" />
        </linearGradient>
      </defs>
      <path d="M38 32 L56 44 L38 56 Z" fill="#ffd66b" />
    </svg>
  );
}
