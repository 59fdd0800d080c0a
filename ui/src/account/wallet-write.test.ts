import { describe, expect, it, vi } from 'vitest';
import type { AuthUser } from './types';
import { walletWriteHeaders, walletWriteInit, type WalletWriteDeps } from './wallet-write';

const SECRET = 'ab'.repeat(32);
const owner: AuthUser = {
  walletName: 'Alice',
  minerAddress: `0:${'1'.repeat(64)}`,
  miningKeys: { public: 'cd'.repeat(32), secret: SECRET, deep_link: 'link' },
  isAuthorized: true,
  activatedAt: 1,
};

function deps(user: AuthUser | null) {
  const sign = vi.fn((params: { secret: string; method: string; target: string; body?: string }) => ({
    public_key: 'cd'.repeat(32),
    timestamp: '1700000000000',
    signature: `sig of ${params.method} ${params.target} ${params.body}`,
  }));
  const d: WalletWriteDeps = { user: () => user, sdk: async () => ({ sign_wallet_write: sign }), base: () => 'tapquarry://app/' };
  return { d, sign };
}

describe('wallet-scoped writes', () => {
  it('are signed with the owner\'s key over method, path with query and body', async () => {
    const { d, sign } = deps(owner);
    const headers = await walletWriteHeaders(' alice ', 'POST', 'http://127.0.0.1:8787/api/tile-merge/leaderboard?mode=endless', '{"score":1}', d);
    expect(sign).toHaveBeenCalledWith({ secret: SECRET, method: 'POST', target: '/api/tile-merge/leaderboard?mode=endless', body: '{"score":1}' });
    expect(headers).toEqual({
      'X-Tapquarry-Key': 'cd'.repeat(32),
      'X-Tapquarry-Timestamp': '1700000000000',
      'X-Tapquarry-Signature': 'sig of POST /api/tile-merge/leaderboard?mode=endless {"score":1}',
    });
  });

  it.each<[string, AuthUser | null, string]>([
    ['nobody is signed in', null, 'alice'],
    ['the user plays without a wallet key', { ...owner, isGuest: true, miningKeys: { public: '', secret: '', deep_link: '' } }, 'alice'],
    ['the write is for another wallet', owner, 'bob'],
  ])('go unsigned when %s', async (_case, user, wallet) => {
    const { d, sign } = deps(user);
    expect(await walletWriteHeaders(wallet, 'POST', '/api/hours/earn', '{}', d)).toEqual({});
    expect(sign).not.toHaveBeenCalled();
  });

  it('build a JSON POST whose signed body is the one sent', async () => {
    const { d, sign } = deps(owner);
    const init = await walletWriteInit('http://h/api/hours/fortune-cookie', 'alice', { wallet: 'alice' }, d);
    expect(init.method).toBe('POST');
    expect(init.body).toBe('{"wallet":"alice"}');
    expect(sign.mock.calls[0][0].body).toBe(init.body);
    expect(init.headers).toMatchObject({ 'Content-Type': 'application/json', 'X-Tapquarry-Key': 'cd'.repeat(32) });
  });
});
