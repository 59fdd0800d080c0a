import { Suspense, lazy, useLayoutEffect, useRef, useState, useTransition } from 'react';
import { useAuthStore } from '../../account';
import { useTorqReporter } from '../../account/sign-in/use-torq-reporter';
import { useFortuneCookieStore } from '../../media';
import { SoundEngine } from '../../base';
import { useHoursStore } from '../../mining';
import { Backdrop } from './backdrop';
import { BottomBar, type ShellView } from './bottom-bar';
import { HomeView } from './home-view';
import { useDeferredGift } from './gift-link';
import { useOnboardingStart } from './onboarding-start';
import { useOnboardingStore } from './onboarding-store';
import { GameLibrarySlot, GameRunnerSlot, openArcadeSlot, useActiveGameSlot, useLibrarySlot } from './slots';
import { useThemeUpkeep } from './theme-link';
import { useDailyRoutine } from './use-daily-routine';
import './hub.css';

const ProfileView = lazy(() => import('./profile-view').then((m) => ({ default: m.ProfileView })));
const LeaderboardView = lazy(() => import('../../media/leaderboard').then((m) => ({ default: m.LeaderboardView })));
const FortuneCookieModal = lazy(() => import('../../media/fortune-cookie/fortune-cookie-modal').then((m) => ({ default: m.FortuneCookieModal })));
const OnboardingOverlay = lazy(() => import('./onboarding-overlay').then((m) => ({ default: m.OnboardingOverlay })));

/** The signed-in home: four views on a bottom bar, with a running game, the cookie and onboarding above. */
export function HubShell() {
  const [view, setView] = useState<ShellView>('hub');
  // Set by the header's Settings button: the profile then opens on its settings.
  const [initialSettingsOpen, setInitialSettingsOpen] = useState(false);
  const [, startTransition] = useTransition();
  const mainRef = useRef<HTMLElement>(null);
  const walletName = useAuthStore((s) => s.user?.walletName ?? '');
  const cookieVisible = useFortuneCookieStore((s) => s.visible);
  const cookieStreak = useFortuneCookieStore((s) => s.lastStreak ?? undefined);
  const whitelisted = useHoursStore((s) => s.isWhitelisted);
  const gameActive = useActiveGameSlot();
  const onboardingShown = useOnboardingStore((s) => s.step !== 0);

  useTorqReporter();
  useLibrarySlot();
  useDailyRoutine(walletName);
  useOnboardingStart();
  useDeferredGift();
  useThemeUpkeep(cookieStreak, whitelisted);

  // A view chosen on the bar opens at its top, not at the depth the last one was scrolled to.
  useLayoutEffect(() => {
    if (mainRef.current) mainRef.current.scrollTop = 0;
  }, [view]);

  const select = (target: ShellView) => {
    if (target === view) return;
    SoundEngine.play('uiClick');
    startTransition(() => {
      if (target !== 'profile') setInitialSettingsOpen(false);
      setView(target);
    });
  };
  const openProfile = (withSettings: boolean) =>
    startTransition(() => {
      setInitialSettingsOpen(withSettings);
      setView('profile');
    });

  return (
    <div className="hub-shell">
      {gameActive && (
        <Suspense fallback={<div className="view-loading spinner" />}>
          <GameRunnerSlot />
        </Suspense>
      )}
      <div className="hub-frame" hidden={gameActive}>
        <Backdrop className="top-strip" />
        <main className="hub-main" ref={mainRef}>
          <Suspense fallback={<div className="view-loading spinner" />}>
            {view === 'hub' && <HomeView onOpenSkins={() => openProfile(false)} onOpenSettings={() => openProfile(true)} />}
            {view === 'games' && <GameLibrarySlot onBack={() => select('hub')} onOpenArcade={openArcadeSlot} />}
            {view === 'leaders' && <LeaderboardView />}
            {view === 'profile' && <ProfileView key={String(initialSettingsOpen)} initialSettingsOpen={initialSettingsOpen} />}
          </Suspense>
        </main>
        <BottomBar current={view} onSelect={select} />
      </div>
      {cookieVisible && (
        <Suspense fallback={null}>
          <FortuneCookieModal />
        </Suspense>
      )}
      {onboardingShown && (
        <Suspense fallback={null}>
          <OnboardingOverlay />
        </Suspense>
      )}
    </div>
  );
}

export type { ShellView };
