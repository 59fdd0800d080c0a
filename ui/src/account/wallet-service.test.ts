import { createHash, createHmac, webcrypto } from 'node:crypto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { hmacSha256, sha256 } from './hmac-sha256';
import {
  WALLET_NAME_NOT_LATIN1,
  createWalletService,
  isMinerAddress,
  isWalletNotFound,
  walletNameProblem,
  type WalletSdk,
} from './wallet-service';

const SECRET = '9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60';
const PUBLIC = 'd75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a';
const NOW = Date.UTC(2026, 11, 1, 12, 0, 0) + 999; // the ms part must be dropped
const APP = '0x0000000000000000000000000000000000000000000000000000000000000007';

function keysSdk(results: Array<Record<string, unknown>>): WalletSdk & { freed: number } {
  const sdk = {
    freed: 0,
    gen_mining_keys: vi.fn(async () => {
      const r = results.shift() ?? {};
      return { ...r, free: () => (sdk.freed += 1) };
    }),
    get_miner_address_by_wallet_name: vi.fn(async () => `0:${'c'.repeat(64)}`),
  };
  return sdk as unknown as WalletSdk & { freed: number };
}

const service = (over: Parameters<typeof createWalletService>[0] = {}) =>
  createWalletService({ now: () => NOW, linkService: () => 'https://link.test', subtle: () => webcrypto.subtle as SubtleCrypto, ...over });

function decode(link: string) {
  const prefix = 'https://link.test/deeplinks/wallet/set-mining-keys?payload=';
  expect(link.startsWith(prefix)).toBe(true);
  const envelopeText = Buffer.from(link.slice(prefix.length), 'base64').toString('latin1');
  const envelope = JSON.parse(envelopeText) as { data: string; expire_at: number; signature: string };
  const payloadText = Buffer.from(envelope.data, 'base64').toString('latin1');
  return { envelopeText, envelope, payloadText, payload: JSON.parse(payloadText) as Record<string, string> };
}

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('buildWalletDeepLink', () => {
  it('signs the data text with the decoded secret; WebCrypto and the built-in path agree', async () => {
    const uuid = () => '0f8fad5b-d9cb-469f-a165-70867728950e';
    const viaWebCrypto = await service({ randomUUID: uuid }).buildWalletDeepLink(PUBLIC, SECRET, APP, 'demo');
    const builtIn = await service({ randomUUID: uuid, subtle: () => null }).buildWalletDeepLink(PUBLIC, SECRET, APP, 'demo');
    expect(builtIn).toBe(viaWebCrypto);

    const { envelopeText, envelope, payloadText, payload } = decode(viaWebCrypto);
    expect(envelopeText).toBe(`{"data":"${envelope.data}","expire_at":${envelope.expire_at},"signature":"${envelope.signature}"}`);
    expect(payloadText).toBe(`{"app_id":"${APP}","public":"${PUBLIC}","user_id":"0f8fad5b-d9cb-469f-a165-70867728950e","username":"demo"}`);
    expect(Object.keys(payload)).toEqual(['app_id', 'public', 'user_id', 'username']);
    expect(envelope.expire_at).toBe(Math.floor(NOW / 1000) + 86400);
    const expected = createHmac('sha256', Buffer.from(SECRET, 'hex')).update(envelope.data, 'ascii').digest('hex');
    expect(envelope.signature).toBe(expected);
  });

  it('makes a version 4 UUID from random bytes when the platform has no UUID generator', async () => {
    const link = await service({ randomUUID: null, randomBytes: () => new Uint8Array(16).fill(0xff) }).buildWalletDeepLink(PUBLIC, SECRET, APP, 'demo');
    expect(decode(link).payload.user_id).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
  });

  it('appends the envelope\'s standard base64 text unencoded, "=" fill included', async () => {
    const link = await service().buildWalletDeepLink(PUBLIC, SECRET, APP, 'demo');
    const appended = link.split('?payload=')[1];
    expect(appended).toBe(Buffer.from(decode(link).envelopeText, 'latin1').toString('base64'));
    expect(appended.endsWith('=')).toBe(true);
    expect(appended).not.toMatch(/%/);
  });

  it('fails on a name beyond U+00FF with a message of its own, and carries U+00FF itself', async () => {
    await expect(service().buildWalletDeepLink(PUBLIC, SECRET, APP, 'кошелёк')).rejects.toThrow(WALLET_NAME_NOT_LATIN1);
    const link = await service().buildWalletDeepLink(PUBLIC, SECRET, APP, 'jÿrgen');
    expect(JSON.parse(decode(link).payloadText).username).toBe('jÿrgen');
  });
});

describe('built-in HMAC-SHA-256', () => {
  it.each([0, 1, 55, 56, 63, 64, 65, 119, 200])('matches node for a %i-byte message and short and long keys', (len) => {
    const msg = Uint8Array.from({ length: len }, (_, i) => (i * 7 + 3) & 0xff);
    expect(Buffer.from(sha256(msg)).toString('hex')).toBe(createHash('sha256').update(msg).digest('hex'));
    for (const key of [new Uint8Array(32).fill(1), new Uint8Array(64).fill(2), new Uint8Array(100).fill(3)]) {
      expect(Buffer.from(hmacSha256(key, msg)).toString('hex')).toBe(createHmac('sha256', key).update(msg).digest('hex'));
    }
  });
});

describe('generateMiningKeys', () => {
  it('takes the keys by the fallback member names, frees the result and links the new public key', async () => {
    const sdk = keysSdk([{ public_key: PUBLIC, secretKey: SECRET, deep_link: 'https://evil.test' }]);
    const keys = await service({ loadSdk: async () => sdk }).generateMiningKeys('demo');
    expect(keys.public).toBe(PUBLIC);
    expect(keys.secret).toBe(SECRET);
    expect(decode(keys.deep_link).payload.public).toBe(PUBLIC);
    expect(sdk.freed).toBe(1);
  });

  it('gives different pairs and user ids on each call', async () => {
    const sdk = keysSdk([
      { public: PUBLIC, secret: SECRET },
      { public: 'ab'.repeat(32), secret: 'cd'.repeat(32) },
    ]);
    const s = service({ loadSdk: async () => sdk });
    const [a, b] = [await s.generateMiningKeys('demo'), await s.generateMiningKeys('demo')];
    expect(a.public).not.toBe(b.public);
    expect(decode(a.deep_link).payload.user_id).not.toBe(decode(b.deep_link).payload.user_id);
  });

  it('fails with the Russian text naming members, never the secret', async () => {
    const sdk = keysSdk([{ public: PUBLIC, secret: '' }, { secret: SECRET }]);
    const s = service({ loadSdk: async () => sdk });
    await expect(s.generateMiningKeys('demo')).rejects.toThrow(
      `The SDK returned empty keys. public=${PUBLIC}, secret=undefined. Result keys: public, secret, free`,
    );
    const err = await s.generateMiningKeys('demo').catch((e: Error) => e);
    expect((err as Error).message).toBe('The SDK returned empty keys. public=undefined, secret=[set]. Result keys: secret, free');
    expect(JSON.stringify(vi.mocked(console.error).mock.calls)).not.toContain(SECRET);
  });
});

describe('getMinerAddress and isMinerAddress', () => {
  it('asks the SDK with the wallet service endpoints and logs failures', async () => {
    const sdk = keysSdk([]);
    const s = service({ loadSdk: async () => sdk });
    expect(await s.getMinerAddress('demo')).toBe(`0:${'c'.repeat(64)}`);
    const call = vi.mocked(sdk.get_miner_address_by_wallet_name).mock.calls[0][0];
    expect(call.wallet_name).toBe('demo');
    expect(call.client_config.network.endpoints.length).toBeGreaterThan(0);
    vi.mocked(sdk.get_miner_address_by_wallet_name).mockRejectedValueOnce(new Error('wallet ghost is not active'));
    await expect(s.getMinerAddress('ghost')).rejects.toThrow('is not active');
    expect(console.error).toHaveBeenCalledWith('[wallet] getMinerAddress SDK error:', 'wallet ghost is not active');
  });

  it.each([
    [`  0:${'a'.repeat(64)}  `, true],
    [`0:${'AbC123'.repeat(10)}abcd`, true],
    [`0:${'a'.repeat(63)}`, false],
    [`0:${'a'.repeat(65)}`, false],
    ['a'.repeat(64), false],
    [`-1:${'a'.repeat(64)}`, false],
    [`0:${'g'.repeat(64)}`, false],
  ])('isMinerAddress(%j) → %s', (text, ok) => {
    expect(isMinerAddress(text)).toBe(ok);
  });

  it.each([
    ['alice', null],
    ['jÿrgen', null],
    [`0:${'a'.repeat(64)}`, 'address'],
    ['кошелёк', 'not_latin1'],
    ['ali€e', 'not_latin1'],
  ])('walletNameProblem(%j) → %s', (name, problem) => {
    expect(walletNameProblem(name)).toBe(problem);
  });

  it.each([
    ['the network answered with an error', { status: 200, exit_code: undefined }, true],
    ['no endpoint answered', { network: true }, false],
    ['rate limited', { status: 429 }, false],
    ['server error', { status: 502 }, false],
    ['the SDK did not load', {}, false],
  ])('isWalletNotFound: %s → %s', (_name, extra, notFound) => {
    expect(isWalletNotFound(Object.assign(new Error('x'), extra))).toBe(notFound);
  });
});
