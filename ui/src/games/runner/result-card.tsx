import { formatNumberIn, useLocaleStore } from '../../base/i18n';
import { useGameText } from '../texts';

export interface MatchResult {
  score: number;
  hours: number;
  emoji: string;
}

export function ResultCard({ result, onContinue, onBackToHub }: { result: MatchResult; onContinue: () => void; onBackToHub: () => void }) {
  const t = useGameText();
  const locale = useLocaleStore((s) => s.locale);
  return (
    <div className="game-result" role="dialog" aria-modal="true" aria-labelledby="game-result-title">
      <div className="game-result__card">
        <img className="game-result__emoji" src={result.emoji} alt="" width={96} height={96} />
        <h2 id="game-result-title" className="game-result__title">
          {t('niceGame')}
        </h2>
        {result.score > 0 && <p className="game-result__score">{t('score', { score: formatNumberIn(locale, result.score) })}</p>}
        <p className="game-result__hours">
          ⏱ {t('hoursGained', { hours: formatNumberIn(locale, result.hours, { minimumFractionDigits: 2, maximumFractionDigits: 2 }) })}
        </p>
        <div className="game-result__actions">
          <button type="button" className="game-runner__button" onClick={onContinue}>
            {t('continue')}
          </button>
          <button type="button" className="game-runner__button game-runner__button--quiet" onClick={onBackToHub}>
            {t('backToHub')}
          </button>
        </div>
      </div>
    </div>
  );
}
