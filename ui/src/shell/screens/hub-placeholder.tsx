import { useAuthStore } from '../../account';
import { SoundEngine } from '../../media';
import { useT } from '../i18n';
import { PlaceholderScreen } from './placeholder-screen';

/** Stand-in for the hub shell until its views exist. */
export function HubPlaceholder() {
  const t = useT();
  const user = useAuthStore((s) => s.user);
  const logout = useAuthStore((s) => s.logout);
  return (
    <PlaceholderScreen title={t('hub.title')}>
      {user?.isGuest ? (
        <div className="card">
          <h2 className="card-title">{t('hub.guestMode')}</h2>
          <p className="card-text">{t('hub.guestModeHint')}</p>
          <button type="button" className="btn btn-primary btn-block" onClick={logout}>
            {t('hub.guestConnectWallet')}
          </button>
        </div>
      ) : (
        <p className="subtitle">{user?.walletName}</p>
      )}
      <button
        type="button"
        className="btn"
        onClick={() => {
          SoundEngine.play('uiClick');
          logout();
        }}
      >
        {t('dash.logout')}
      </button>
    </PlaceholderScreen>
  );
}
