import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../account';
import { type LeaderEntry, type LeadersResult, apiService, useHoursStore } from '../../mining';
import { type FullBoardDeps, fetchFullBoard } from './full-leaderboard-fetch';
import { payoutLine, secondLine } from './leaderboard-format';
import { translate } from '../../base/i18n';
import { LeaderboardView } from './leaderboard-view';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const t = (key: string) => ({ 'leaders.tapsShort': 'taps', 'leaders.hoursShort': 'h', 'leaders.daysShort': 'd' })[key] ?? key;
const entry = (over: Partial<LeaderEntry>): LeaderEntry => ({ rank: 1, walletName: 'w', value: 0, taps: 0, hoursTotal: 0, streak: 0, ...over });
const leaders = (over: Partial<LeadersResult>): LeadersResult => ({ entries: [], myRank: null, myValue: null, period: 'all', metric: 'taps', updatedAt: 0, ...over });

describe('leaderboard texts', () => {
  it.each([
    ['other metrics above zero, the selected one left out', entry({ taps: 1234, hoursTotal: 2.25, streak: 4 }), 'hours', '1,234 taps · 4d'],
    ['taps null counts as nothing', entry({ taps: null as unknown as number, hoursTotal: 1, streak: 0 }), 'streak', '1.0h'],
  ] as const)('second line: %s', (_name, e, metric, text) => {
    expect(secondLine(e, metric, t)).toBe(text);
  });

  it.each([
    ['ru', { id: 1, rank: 2, metric: 'taps', periodKind: 'weekly', periodStart: '2026-12-07', hoursAwarded: 30 }, '#2 по очкам в играх (недели от 2026-12-07) — +30ч'],
    ['ru', { id: 2, rank: 1, metric: 'gems', periodKind: 'daily', periodStart: '2026-12-14', hoursAwarded: 5 }, '#1 по gems (daily от 2026-12-14) — +5ч'],
    ['en', { id: 1, rank: 2, metric: 'taps', periodKind: 'weekly', periodStart: '2026-12-07', hoursAwarded: 30 }, '#2 in game points (week from 2026-12-07) — +30h'],
  ])('payout line in %s %#', (locale, payout, text) => {
    expect(payoutLine(payout, (key) => translate(locale, key))).toBe(text);
  });
});

describe('full per-game list', () => {
  const deps = (answers: Array<() => Response>): FullBoardDeps & { urls: string[]; waits: number[] } => {
    const urls: string[] = [];
    const waits: number[] = [];
    return {
      urls,
      waits,
      fetch: vi.fn(async (url: RequestInfo | URL) => {
        urls.push(String(url));
        return (answers.shift() ?? answers[0])();
      }) as unknown as typeof fetch,
      now: () => 1700,
      sleep: async (ms) => void waits.push(ms),
    };
  };
  const html = () => new Response('  <!DOCTYPE html><h1>502</h1>', { status: 200 });

  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));

  it('an HTML error page twice ends in the HTML message, 800 ms apart', async () => {
    const d = deps([html, html]);
    await expect(fetchFullBoard('tile-merge', 3, d)).rejects.toThrow('The server answered with a web page instead of data');
    expect(d.waits).toEqual([800]);
    expect(d.urls).toHaveLength(2);
    expect(d.urls[0]).toMatch(/\/tile-merge\/leaderboard\?mode=endless&limit=50&_=1700_3$/);
    expect(console.warn).toHaveBeenCalledWith('[FullLeaderboard] tile-merge attempt 2 failed:', expect.any(Error));
  });

  it.each([
    ['an object without entries', { top: [] }, []],
    ['an array, with fallbacks', [{ wallet_name: 'a', best_score: 9 }, { walletName: 'b', rank: 7, score: 'x' }, {}], [
      { rank: 1, walletName: 'a', value: 9 },
      { rank: 7, walletName: 'b', value: 0 },
      { rank: 3, walletName: '?', value: 0 },
    ]],
  ])('%s', async (_name, body, rows) => {
    await expect(fetchFullBoard('gem-swap', 0, deps([() => new Response(JSON.stringify(body))]))).resolves.toEqual(rows);
  });

  it('a failed first attempt is retried; unknown games have no endpoint', async () => {
    const d = deps([() => new Response('nope', { status: 503 }), () => new Response('{"entries":[{"value":5}]}')]);
    await expect(fetchFullBoard('card-table', 0, d)).resolves.toEqual([{ rank: 1, walletName: '?', value: 5 }]);
    expect(d.urls[0]).toContain('/card-table/leaderboard/by-hands?limit=50&_=');
    await expect(fetchFullBoard('no-such-game', 0, d)).rejects.toThrow('Endpoint not configured');
    // The games the hub adds have their boards too.
    for (const id of ['blade-rush', 'star-tap']) {
      const arcade = deps([() => new Response('[]')]);
      await expect(fetchFullBoard(id, 0, arcade)).resolves.toEqual([]);
      expect(arcade.urls[0]).toContain(`/${id}/leaderboard?limit=50&_=`);
    }
  });
});

describe('leaderboard view', () => {
  let host: HTMLElement;
  let root: Root;
  beforeEach(() => {
    useAuthStore.setState({ user: { walletName: 'alice', minerAddress: '', miningKeys: null, isAuthorized: true, activatedAt: 1 } });
    vi.spyOn(apiService, 'fetchPayouts').mockResolvedValue({ payouts: [] });
    host = document.createElement('div');
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    vi.restoreAllMocks();
  });
  const button = (text: string) => [...host.querySelectorAll('button')].find((b) => b.textContent === text) as HTMLButtonElement;

  it('switching the metric mid-request shows only the last reply', async () => {
    const pending: Array<(r: LeadersResult) => void> = [];
    vi.spyOn(apiService, 'fetchLeadersV2').mockImplementation(() => new Promise((ok) => pending.push(ok)));
    await act(async () => root.render(<LeaderboardView />));
    await act(async () => button('Hours').click());
    expect(pending).toHaveLength(2);
    await act(async () => pending[1](leaders({ entries: [entry({ walletName: 'fresh', hoursTotal: 3 })] })));
    await act(async () => pending[0](leaders({ entries: [entry({ walletName: 'stale', taps: 9 })] })));
    expect(host.querySelector('.leader-rows')?.textContent).toContain('fresh');
    expect(host.textContent).not.toContain('stale');
    expect(host.querySelector('.leader-value')?.textContent).toBe('3.0 h');
  });

  it('"Your place" shows nothing of the last metric while the new one loads, and the choice outlives a visit to Games', async () => {
    const pending: Array<(r: LeadersResult) => void> = [];
    const fetchLeaders = vi.spyOn(apiService, 'fetchLeadersV2').mockImplementation(() => new Promise((ok) => pending.push(ok)));
    vi.spyOn(apiService, 'fetchGameChampions').mockResolvedValue({ games: [], cached: false, updatedAt: 1 });
    await act(async () => root.render(<LeaderboardView />));
    const place = () => host.querySelector('.my-place')?.textContent ?? '';
    expect(place()).not.toContain('Not in TOP 50'); // no reply yet
    await act(async () => pending[0](leaders({ myRank: 4, myValue: 1200 })));
    expect(place()).toContain('#4');
    await act(async () => button('Hours').click());
    await act(async () => button('Week').click());
    expect(place()).not.toContain('#4');
    expect(place()).not.toContain('1,200');

    await act(async () => host.querySelectorAll<HTMLButtonElement>('[role="tab"]')[1].click());
    await act(async () => host.querySelectorAll<HTMLButtonElement>('[role="tab"]')[0].click());
    expect(fetchLeaders).toHaveBeenLastCalledWith({ period: 'week', metric: 'hours', limit: 50, wallet: 'alice' });
    expect(button('Hours').getAttribute('aria-pressed')).toBe('true');
  });

  it('a user outside the top 50, a leader with null taps, and the empty list', async () => {
    const fetchLeaders = vi
      .spyOn(apiService, 'fetchLeadersV2')
      .mockResolvedValueOnce(leaders({ entries: [entry({ walletName: 'zed', taps: null as unknown as number, hoursTotal: 2 })] }))
      .mockResolvedValueOnce(leaders({}));
    await act(async () => root.render(<LeaderboardView />));
    expect(host.textContent).toContain('Not in TOP 50 — keep mining');
    expect(host.querySelector('.leader-value')?.textContent).toBe('0 pts');
    expect(host.querySelector('.leader-more')?.textContent).toBe('2.0h');
    expect(fetchLeaders).toHaveBeenCalledWith({ period: 'all', metric: 'taps', limit: 50, wallet: 'alice' });
    await act(async () => button('Week').click());
    expect(host.textContent).toContain('No miners yet.');
  });

  it('shows the payouts and hides them once acknowledged', async () => {
    vi.spyOn(apiService, 'fetchLeadersV2').mockResolvedValue(leaders({}));
    vi.spyOn(apiService, 'fetchPayouts').mockResolvedValue({
      payouts: Array.from({ length: 7 }, (_, i) => ({ id: i, rank: 1, metric: 'taps', periodKind: 'weekly', periodStart: '2026-12-07', hoursAwarded: i === 6 ? Number.NaN : 50 })),
    });
    const ack = vi
      .spyOn(apiService, 'acknowledgePayouts')
      .mockResolvedValueOnce({ ok: false, acknowledged: 0, balance: null })
      .mockResolvedValueOnce({ ok: true, acknowledged: 7, balance: 312.5 });
    await act(async () => root.render(<LeaderboardView />));
    const banner = host.querySelector('.payout-banner');
    expect(banner?.textContent).toContain('You made the top! Reward: +300 hours');
    expect(banner?.querySelectorAll('li')).toHaveLength(5);
    expect(banner?.textContent).toContain('… and 2 more');
    // An acknowledgement that fails keeps the banner and says so.
    await act(async () => button('Claim').click());
    expect(host.querySelector('.payout-banner')?.textContent).toContain('The rewards could not be confirmed. Try again.');
    await act(async () => button('Claim').click());
    expect(ack).toHaveBeenLastCalledWith('alice', [0, 1, 2, 3, 4, 5, 6]);
    expect(host.querySelector('.payout-banner')).toBeNull();
    expect(useHoursStore.getState().balance).toBe(312.5);
  });
});
