import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../tests/support/fake-host';
import { type AnalyticsClient, type AnalyticsClientOptions, startAnalyticsClient } from './analytics-client';
import { createAnalytics } from './analytics';

/** A client double that records every call and becomes ready when the test says so. */
function harness(key = 'phc_testkey') {
  const calls: unknown[][] = [];
  let options: AnalyticsClientOptions | null = null;
  const client: AnalyticsClient = {
    register: (p) => calls.push(['register', p]),
    capture: (e, p) => calls.push(['capture', e, p]),
    identify: (id, p) => calls.push(['identify', id, p]),
    reset: () => calls.push(['reset']),
    opt_out_capturing: () => calls.push(['opt_out']),
    opt_in_capturing: () => calls.push(['opt_in']),
  };
  const loadClient = vi.fn(async () => (_key: string, opts: AnalyticsClientOptions) => {
    options = opts;
  });
  const analytics = createAnalytics({ key, host: 'https://ingest.example', version: '1.6.32', loadClient });
  return {
    analytics,
    calls,
    loadClient,
    client,
    options: () => options,
    ready: () => options?.loaded(client),
  };
}

beforeEach(() => {
  localStorage.clear();
  removeFakeHost();
});

describe('analytics', () => {
  it('applies what was pending at readiness in the fixed order', async () => {
    const h = harness();
    const start = h.analytics.initAnalytics();
    expect(h.analytics.initAnalytics()).toBe(start);
    h.analytics.trackEvent('app_opened', { is_first_open: true, skipped: undefined });
    h.analytics.identifyAnalyticsUser('  Alice.Wallet ', { method: 'restore' });
    h.analytics.trackEvent('mining_started', { trigger: 'manual' });
    h.analytics.resetAnalytics();
    h.analytics.identifyAnalyticsUser('bob');
    h.analytics.setAnalyticsOptOut(false);
    await start;
    h.ready();
    expect(h.calls).toEqual([
      ['register', { platform: 'web', app_version: '1.6.32' }],
      ['opt_in'],
      ['identify', 'bob', {}],
      ['capture', 'app_opened', { is_first_open: true }],
      ['capture', 'mining_started', { trigger: 'manual' }],
      ['reset'],
    ]);
    expect(h.loadClient).toHaveBeenCalledTimes(1);
  });

  it('drops the identification pending at a sign-out before readiness, keeping the events', async () => {
    const h = harness();
    const start = h.analytics.initAnalytics();
    h.analytics.identifyAnalyticsUser('alice', { method: 'onboarding' });
    h.analytics.trackEvent('auth_completed', { method: 'onboarding' });
    await start;
    h.analytics.resetAnalytics();
    h.ready();
    expect(h.calls.slice(1)).toEqual([['capture', 'auth_completed', { method: 'onboarding' }], ['reset']]);
  });

  it('keeps at most 100 queued events', async () => {
    const h = harness();
    const start = h.analytics.initAnalytics();
    for (let i = 0; i < 101; i++) h.analytics.trackEvent(`e${i}`);
    await start;
    h.ready();
    const captured = h.calls.filter((c) => c[0] === 'capture').map((c) => c[1]);
    expect(captured).toHaveLength(100);
    expect(captured[99]).toBe('e99');
  });

  it('passes events straight on once ready and swallows client failures', async () => {
    const h = harness();
    await h.analytics.initAnalytics();
    h.ready();
    h.client.capture = () => {
      throw new Error('network');
    };
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(() => h.analytics.trackEvent('game_opened', { game_id: 'x' })).not.toThrow();
    expect(warn).toHaveBeenCalledWith('[analytics] capture failed:', 'game_opened', expect.any(Error));
  });

  it('records nothing and starts opted out when the user opted out', async () => {
    localStorage.setItem('analytics_opted_out', '1');
    const h = harness();
    const start = h.analytics.initAnalytics();
    h.analytics.trackEvent('app_opened');
    h.analytics.identifyAnalyticsUser('alice');
    await start;
    expect(h.options()?.opt_out_capturing_by_default).toBe(true);
    h.ready();
    expect(h.calls).toEqual([['register', { platform: 'web', app_version: '1.6.32' }]]);
    expect(h.analytics.isAnalyticsOptedOut()).toBe(true);
    h.analytics.setAnalyticsOptOut(false);
    expect(localStorage.getItem('analytics_opted_out')).toBeNull();
    expect(h.calls.at(-1)).toEqual(['opt_in']);
  });

  it('is off for the run without a project key and never loads the client', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const h = harness('');
    h.analytics.trackEvent('queued-before-start');
    await h.analytics.initAnalytics();
    h.analytics.trackEvent('app_opened');
    h.analytics.identifyAnalyticsUser('alice');
    h.analytics.resetAnalytics();
    expect(h.loadClient).not.toHaveBeenCalled();
    expect(info).toHaveBeenCalledWith(expect.stringContaining('analytics disabled'));
    expect(h.calls).toEqual([]);
  });

  it('logs a client that fails to start and keeps queueing', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const h = harness();
    h.loadClient.mockRejectedValueOnce(new Error('chunk missing'));
    await h.analytics.initAnalytics();
    expect(warn).toHaveBeenCalledWith('[analytics] client failed to start:', expect.any(Error));
    expect(() => h.analytics.trackEvent('app_opened')).not.toThrow();
  });

  it('names the platform inside the desktop host', async () => {
    installFakeHost();
    const h = harness();
    await h.analytics.initAnalytics();
    h.ready();
    expect(h.calls[0]).toEqual(['register', { platform: 'deskapp', app_version: '1.6.32' }]);
  });

  it('sends platform and version with the first page view of the page', async () => {
    vi.useFakeTimers();
    const sent: Array<{ batch: Array<{ event: string; properties: Record<string, unknown> }> }> = [];
    vi.stubGlobal('fetch', vi.fn(async (_url: string, init: { body: string }) => {
      sent.push(JSON.parse(init.body));
      return new Response('{}');
    }));
    try {
      const analytics = createAnalytics({ key: 'phc_testkey', host: 'https://ingest.example', version: '1.6.32', loadClient: async () => startAnalyticsClient });
      await analytics.initAnalytics();
      analytics.trackEvent('app_opened', { is_first_open: true });
      await vi.advanceTimersByTimeAsync(3000);
      const events = sent.flatMap((body) => body.batch);
      expect(events.map((e) => e.event)).toEqual(['$pageview', 'app_opened']);
      for (const event of events) expect(event.properties).toMatchObject({ platform: 'web', app_version: '1.6.32' });
    } finally {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });
});
