import { useState } from 'react';
import { useT } from '../../base/i18n';
import { useBootStore } from '../boot-store';

export function MigrationNotice() {
  const t = useT();
  const runMigration = useBootStore((s) => s.runMigration);
  const [busy, setBusy] = useState(false);
  return (
    <main className="screen">
      <div className="card">
        <div className="card-glyph" aria-hidden="true">
          🔑
        </div>
        <h1 className="card-title">{t('migration.title')}</h1>
        <p className="card-text preserve-lines">{t('migration.body')}</p>
        <button
          type="button"
          className="btn btn-primary btn-block"
          disabled={busy}
          onClick={() => {
            setBusy(true);
            void runMigration();
          }}
        >
          {t('migration.continue')}
        </button>
      </div>
    </main>
  );
}
