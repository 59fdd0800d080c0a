import { provideMiningLink, useAuthStore } from '../account';
import { stopMusic, useFortuneCookieStore } from '../media';
import { provideGameLauncher } from '../games';
import { playGame } from './hub/play-game';

/**
 * Where a lower room must reach a higher one, the shell provides the way: sign-in drives the miner and
 * the hours balance, a leaderboard's "Play" starts a game, a sign-out ends the session's music and cookie. The
 * mining code still loads on first use.
 */
export function linkRooms(): void {
  useAuthStore.subscribe((state, previous) => {
    if (previous.user && !state.user) {
      stopMusic();
      useFortuneCookieStore.getState().reset();
    }
  });
  provideMiningLink({
    loadMinerEngine: async () => (await import('../mining/quill-engine')).quillEngineService,
    async ensureRewardPollRunning() {
      await (await import('../mining')).useMiningStore.getState().ensureRewardPollRunning();
    },
    async fetchBalance(walletName, minerAddress) {
      const { useHoursStore } = await import('../mining/hours-store');
      await useHoursStore.getState().fetchBalance(walletName, minerAddress);
    },
  });
  provideGameLauncher(playGame);
}
