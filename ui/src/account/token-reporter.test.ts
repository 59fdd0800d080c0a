import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTorqReporter, type ReporterSdk } from './token-reporter';

const ADDRESS = `0:${'b'.repeat(64)}`;

/** Wallet client double: addresses by name, a balance map, and a count of what was freed. */
function walletSdk(opts: { addresses?: Record<string, string>; balances?: Record<string, string>; failLookup?: boolean } = {}) {
  const log = { lookups: [] as string[], clients: 0, freedClients: 0, freedResults: 0, balanceCalls: 0 };
  class Wallet {
    constructor() {
      log.clients += 1;
    }
    free() {
      log.freedClients += 1;
    }
    async get_multifactor_data_by_name(name: string) {
      log.lookups.push(name);
      if (opts.failLookup) throw new Error('network down');
      const address = (opts.addresses ?? { demo: ADDRESS })[name];
      return address ? { address, free: () => (log.freedResults += 1) } : undefined;
    }
    async get_multifactor_balances() {
      log.balanceCalls += 1;
      return { wobbletgame: opts.balances ?? {}, free: () => (log.freedResults += 1) };
    }
  }
  return { sdk: { Wallet } as unknown as ReporterSdk, log };
}

function setup(sdkOpts: Parameters<typeof walletSdk>[0] = {}) {
  const { sdk, log } = walletSdk(sdkOpts);
  const posts: Array<{ path: string; body: Record<string, unknown> }> = [];
  let hidden = false;
  const events = new EventTarget();
  const reporter = createTorqReporter({
    loadSdk: async () => sdk,
    apiBase: () => 'http://api.test/api',
    fetch: (async (url: string, init: RequestInit) => {
      posts.push({ path: url.replace('http://api.test/api', ''), body: JSON.parse(String(init.body)) });
      return new Response('{}');
    }) as unknown as typeof fetch,
    now: () => Date.now(),
    isHidden: () => hidden,
    events: events as unknown as Document,
  });
  const setHidden = (h: boolean) => {
    hidden = h;
    events.dispatchEvent(new Event('visibilitychange'));
  };
  return { reporter, log, posts, setHidden };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-01T10:00:00Z'));
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('binding', () => {
  it('binding the same name twice, in other case and spacing, looks up once and reports the address once', async () => {
    const { reporter, log, posts } = setup();
    await Promise.all([reporter.initTorqReporter('Demo'), reporter.initTorqReporter('  demo ')]);
    await reporter.initTorqReporter('DEMO');
    expect(log.lookups).toEqual(['demo']);
    expect(posts).toEqual([{ path: '/miner/report-wallet-addr', body: { wallet: 'demo', walletAddress: ADDRESS } }]);
    expect(log.freedResults).toBe(1);
  });

  it('keeps the current binding when another name has no address, and releases the unused client', async () => {
    const { reporter, log, posts } = setup({ balances: { '1': '1000000000' } });
    await reporter.initTorqReporter('demo');
    await reporter.initTorqReporter('ghost');
    expect(log.freedClients).toBe(1);
    expect(await reporter.reportNow()).toBe(1);
    expect(posts.at(-1)?.body.wallet).toBe('demo');
  });

  it('reports nothing after a failed binding, and binds again later', async () => {
    const opts = { failLookup: true };
    const { reporter } = setup(opts);
    await reporter.initTorqReporter('demo');
    expect(await reporter.reportNow()).toBeNull();
    opts.failLookup = false;
    await reporter.initTorqReporter('demo');
    expect(await reporter.reportNow()).toBe(0);
  });

  it('does not bind when sign-out happens during the lookup', async () => {
    const { reporter, posts } = setup();
    const pending = reporter.initTorqReporter('demo');
    reporter.disposeTorqReporter();
    await pending;
    expect(await reporter.reportNow()).toBeNull();
    expect(posts).toEqual([]);
  });
});

describe('reporting', () => {
  it.each([
    [{ '1': '2500000000' }, 2.5],
    [{}, 0],
    [{ '2': '7' }, 0],
  ])('balances %j are reported as %s TORQ', async (balances, torq) => {
    const { reporter, posts } = setup({ balances });
    await reporter.initTorqReporter('demo');
    expect(await reporter.reportNow()).toBe(torq);
    expect(posts.at(-1)).toEqual({ path: '/miner/report-balance', body: { wallet: 'demo', torq, walletAddress: ADDRESS } });
  });

  it('spaces reports 60 s apart, skips while hidden, and reports 3 s after becoming visible', async () => {
    const { reporter, log, setHidden } = setup({ balances: { '1': '1' } });
    await reporter.initTorqReporter('demo');
    reporter.startAutoReport();
    reporter.startAutoReport(); // a second start changes nothing
    await vi.advanceTimersByTimeAsync(5000);
    expect(log.balanceCalls).toBe(1);
    expect(await reporter.reportNow()).toBeNull(); // within 60 s
    await vi.advanceTimersByTimeAsync(60000);
    setHidden(true);
    expect(await reporter.reportNow()).toBeNull();
    expect(log.balanceCalls).toBe(1);
    setHidden(false);
    await vi.advanceTimersByTimeAsync(2999);
    expect(log.balanceCalls).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(log.balanceCalls).toBe(2);
    await vi.advanceTimersByTimeAsync(1800000);
    expect(log.balanceCalls).toBe(3);
  });

  it('stops reporting and releases the client on disposal', async () => {
    const { reporter, log } = setup();
    await reporter.initTorqReporter('demo');
    reporter.startAutoReport();
    reporter.disposeTorqReporter();
    await vi.advanceTimersByTimeAsync(2 * 1800000);
    expect(log.balanceCalls).toBe(0);
    expect(log.freedClients).toBe(1);
  });
});
