import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../account';
import { musicPlayer } from '../media/music/music-player';
import { linkRooms } from './room-links';

afterEach(() => vi.restoreAllMocks());

describe('room links', () => {
  it('a sign-out stops the music; a sign-in does not', () => {
    const stop = vi.spyOn(musicPlayer, 'stop');
    linkRooms();
    const user = { walletName: 'alice', minerAddress: 'm', miningKeys: null, isAuthorized: true, activatedAt: 1 };
    useAuthStore.setState({ user });
    expect(stop).not.toHaveBeenCalled();
    useAuthStore.getState().logout();
    expect(stop).toHaveBeenCalledOnce();
  });
});
