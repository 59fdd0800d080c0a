import { useT } from '../../base/i18n';
import { canProtectSecrets } from '../secure-context';

/** Said before the wallet name is asked for: mining cannot start on this page at all. */
export function SecureConnectionNotice() {
  const t = useT();
  if (canProtectSecrets()) return null;
  return (
    <div className="si-notice si-notice-warn" role="alert" data-notice="secure-connection">
      <strong>{t('auth.secureConnection.title')}</strong>
      <span>{t('auth.secureConnection.body')}</span>
    </div>
  );
}
