import { Suspense, lazy } from 'react';
import { useAuthStore } from '../account';
import { useBootStore } from './boot-store';
import { HubShell } from './hub';
import { useT } from '../base/i18n';
import { ErrorScreen } from './screens/error-screen';
import { LoadingScreen } from './screens/loading-screen';
import { MigrationNotice } from './screens/migration-notice';

// A returning user goes straight to the hub: the sign-in screens load when first needed.
const signIn = () => import('../account/sign-in');
const WalletNameForm = lazy(() => signIn().then((m) => ({ default: m.WalletNameForm })));
const MinerAddressForm = lazy(() => signIn().then((m) => ({ default: m.MinerAddressForm })));
const WalletConfirmScreen = lazy(() => signIn().then((m) => ({ default: m.WalletConfirmScreen })));

/** The first row that applies wins: migration, boot, then the sign-in step. */
export function RootScreen() {
  const t = useT();
  return (
    <Suspense fallback={<LoadingScreen text={t('common.loading')} />}>
      <Screen />
    </Suspense>
  );
}

function Screen() {
  const t = useT();
  const migrationNeeded = useBootStore((s) => s.migrationNeeded);
  const booting = useBootStore((s) => s.booting);
  const step = useAuthStore((s) => s.step);

  if (migrationNeeded) return <MigrationNotice />;
  if (booting) return <LoadingScreen text={t('common.loading')} />;
  switch (step) {
    case 'idle':
      return <WalletNameForm />;
    case 'generating_keys':
      return <LoadingScreen text={t('auth.genKeys')} />;
    case 'needs_miner_address':
      return <MinerAddressForm />;
    case 'awaiting_wallet_confirm':
      return <WalletConfirmScreen />;
    case 'authorized':
      return <HubShell />;
    case 'error':
      return <ErrorScreen />;
    default:
      return null;
  }
}
