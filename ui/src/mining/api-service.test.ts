import { beforeEach, describe, expect, it, vi } from 'vitest';
import { LS_LOCAL_LEADERBOARD, createApiService } from './api-service';

const BASE = 'http://127.0.0.1:9/api';

function json(body: unknown, status = 200, type = 'application/json; charset=utf-8') {
  return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status, headers: { 'Content-Type': type } });
}

function api(reply: (url: string, init?: RequestInit) => Response | Promise<Response>) {
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => reply(String(input), init));
  return { service: createApiService({ fetch: fetchMock as unknown as typeof fetch, apiBase: () => BASE, now: () => 1000 }), fetchMock };
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('request routine', () => {
  it.each([
    ['a status with a JSON error text', json({ error: 'wallet unknown' }, 404), 'wallet unknown'],
    ['a status without one', new Response('<html>', { status: 502 }), `API error 502 at ${BASE}/hours/balance?wallet=demo`],
    ['a success that is not JSON', json('<html>', 200, 'text/html'), `API error: expected JSON but got "text/html" from ${BASE}/hours/balance?wallet=demo`],
  ])('fails with the right text for %s', async (_name, response, message) => {
    const { service } = api(() => response);
    await expect(service.fetchHours('demo')).rejects.toThrow(message);
  });

  it('encodes query values and sends JSON bodies', async () => {
    const { service, fetchMock } = api(() => json({ balance: 1, isWhitelisted: true }));
    await service.fetchHours('a b&c', '0:ff');
    expect(fetchMock.mock.calls[0][0]).toBe(`${BASE}/hours/balance?wallet=a%20b%26c&minerAddress=0%3Aff`);
    await service.miningStart('demo', '0:ff');
    const init = fetchMock.mock.calls[1][1] as RequestInit;
    expect(init.method).toBe('POST');
    expect(JSON.parse(String(init.body))).toEqual({ wallet: 'demo', minerAddress: '0:ff' });
    expect(init.headers).toEqual({ 'Content-Type': 'application/json' });
  });
});

describe('fallback answers when the server fails', () => {
  const down = () => api(() => json({ error: 'down' }, 503)).service;

  it.each([
    ['earnHours', (s: ReturnType<typeof down>) => s.earnHours('demo', 2, 'game', '0:a'), { earned: 0, dailyRemaining: 0 }],
    ['miningStart', (s: ReturnType<typeof down>) => s.miningStart('demo', '0:a'), { ok: true, isWhitelisted: false, balance: -1 }],
    [
      'dailyLogin',
      (s: ReturnType<typeof down>) => s.dailyLogin('demo'),
      { ok: false, alreadyClaimedToday: false, miningStreak: 0, bonusHours: 0, unlockedThemes: [] },
    ],
    [
      'fetchLeadersV2',
      (s: ReturnType<typeof down>) => s.fetchLeadersV2({ period: 'week' }),
      { entries: [], myRank: null, myValue: null, period: 'week', metric: 'taps', updatedAt: 1000 },
    ],
    ['fetchGameChampions', (s: ReturnType<typeof down>) => s.fetchGameChampions(), { games: [], cached: false, updatedAt: 1000 }],
    ['fetchPayouts', (s: ReturnType<typeof down>) => s.fetchPayouts('demo'), { payouts: [] }],
    ['acknowledgePayouts', (s: ReturnType<typeof down>) => s.acknowledgePayouts('demo', [1]), { ok: false, acknowledged: 0, balance: null }],
  ])('%s', async (_name, call, expected) => {
    await expect(call(down())).resolves.toEqual(expected);
  });

  it('miningStop throws', async () => {
    await expect(down().miningStop('demo', '0:a')).rejects.toThrow('down');
  });
});

describe('submitScore', () => {
  it('records locally first and answers the local place when the server is unreachable', async () => {
    const { service } = api(() => {
      throw new TypeError('Failed to fetch');
    });
    localStorage.setItem(LS_LOCAL_LEADERBOARD, JSON.stringify([{ walletName: 'bob', totalTaps: 500, streak: 0, score: 500, updatedAt: 1 }]));
    expect(await service.submitScore({ walletName: 'demo', totalTaps: 100, streak: 2, sessionTaps: 5 })).toEqual({ rank: 2, score: 120 });
    // A lower total keeps the better one, the streak is replaced.
    expect(await service.submitScore({ walletName: 'demo', totalTaps: 90, streak: 50, sessionTaps: 5 })).toEqual({ rank: 1, score: 590 });
    const stored = JSON.parse(localStorage.getItem(LS_LOCAL_LEADERBOARD) ?? '[]');
    expect(stored[1]).toEqual({ walletName: 'demo', totalTaps: 100, streak: 50, score: 590, updatedAt: 1000 });
  });

  it('treats an unreadable local record as empty', async () => {
    const { service } = api(() => json({ error: 'x' }, 500));
    localStorage.setItem(LS_LOCAL_LEADERBOARD, '{not json');
    expect(await service.submitScore({ walletName: 'demo', totalTaps: 3, streak: 0, sessionTaps: 3 })).toEqual({ rank: 1, score: 3 });
  });
});
