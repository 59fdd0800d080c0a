import { useAuthStore } from '../../account';
import { useT } from '../../base/i18n';

export function ErrorScreen() {
  const t = useT();
  const error = useAuthStore((s) => s.error);
  const clearError = useAuthStore((s) => s.clearError);
  return (
    <main className="screen">
      <div className="card" role="alert">
        <div className="card-glyph card-glyph-danger" aria-hidden="true">
          !
        </div>
        <h1 className="card-title">{t('common.error')}</h1>
        <p className="card-text">{error}</p>
        <button type="button" className="btn btn-primary btn-block" onClick={clearError}>
          {t('common.tryAgain')}
        </button>
      </div>
    </main>
  );
}
