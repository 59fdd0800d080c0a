import { describe, expect, it, vi } from 'vitest';
import { advance, loadEngine, testUser, setUpEngineClock } from '../testing/engine-harness';
import { networkError, rateLimitError } from '../testing/fake-miner-network';

vi.mock('../quill-engine', async (orig) => (await import('../testing/mocks')).mockQuillEngine(await orig()));
vi.mock('../hours-store', async () => (await import('../testing/mocks')).mockHoursStore());
vi.mock('../../account', async (orig) => (await import('../testing/mocks')).mockAccount(await orig()));
vi.mock('../../base', async (orig) => (await import('../testing/mocks')).mockBase(await orig()));

const { logged } = setUpEngineClock();

/** Awaits work that itself waits on the (fake) network. */
async function settle<T>(work: Promise<T>): Promise<T> {
  await advance(500);
  return work;
}

describe('start guards', () => {
  it.each([
    ['while a session runs', 'running'],
    ['while a start is under way', 'starting'],
    ['as a guest', 'guest'],
  ] as const)('starting %s does nothing', async (_name, situation) => {
    const h = await loadEngine({ user: situation === 'guest' ? testUser({ isGuest: true }) : undefined });
    if (situation === 'running') {
      h.store.getState().startMining('alice');
      await advance(1000);
      expect(h.store.getState().status).toBe('mining');
    }
    if (situation === 'starting') {
      // The hours check turns the status to "idle" while the start sequence goes on.
      h.hours.setState({ allowed: false });
      h.store.getState().startMining('alice');
      await advance(10);
      expect(h.store.getState().status).toBe('idle');
    }
    h.store.getState().startMining('alice');
    await advance(1000);
    expect(h.network.stats.sessionsStarted).toBe(situation === 'guest' ? 0 : 1);
    expect(h.store.getState().totalSessions).toBe(situation === 'guest' ? 0 : 1);
    if (situation === 'starting') expect(logged('already starting (async guard)')).toBe(true);
    if (situation === 'guest') {
      expect(h.store.getState().status).toBe('idle');
      expect(logged('startMining blocked: user is in play-only mode')).toBe(true);
    }
  });

  it('with the epoch reset cooldown active shows "mining" and starts the countdown only after it', async () => {
    const h = await loadEngine();
    h.ws.epochResetCooldownUntil = Date.now() + 5000;
    h.store.getState().startMining('alice');
    await advance(2000);
    expect(h.store.getState().status).toBe('mining');
    expect(h.store.getState().secondsLeft).toBe(15);
    expect(h.network.stats.sessionsStarted).toBe(0);
    await advance(5000);
    expect(h.network.stats.sessionsStarted).toBe(1);
    expect(h.store.getState().secondsLeft).toBeLessThan(15);
  });

  it('records the session record, the stats and the tray text at a session start', async () => {
    const h = await loadEngine();
    const { installFakeHost, removeFakeHost } = await import('../../../tests/support/fake-host');
    const host = installFakeHost();
    try {
      h.store.getState().startMining('alice');
      await advance(500);
      const s = h.store.getState();
      expect(s.session).toMatchObject({ durationMs: 15000, status: 'mining' });
      expect(s.session?.id).toMatch(/^[0-9a-z]+-[0-9a-z]{6}$/);
      expect(s.totalSessions).toBe(1);
      expect(JSON.parse(localStorage.getItem('mining-app-mining-stats') ?? '{}')).toEqual({
        state: { totalTaps: s.totalTaps, totalSessions: 1 },
        version: 0,
      });
      const { idbService } = await import('../../account');
      expect(await idbService.loadSession('alice')).toMatchObject({ id: 'alice', walletName: 'alice', taps: 0 });
      expect(host.calls).toContainEqual({ command: 'update_tray_status', args: { status: '⛏ Mining: Active' } });
      expect(h.trackEvent).toHaveBeenCalledWith('mining_started', { trigger: 'manual' });
    } finally {
      removeFakeHost();
    }
  });
});

describe('taps', () => {
  it('queues taps until the SDK computes, then sends them together', async () => {
    const h = await loadEngine();
    h.ws.tapDeficit = 3;
    h.network.eventsHeld = true;
    h.store.getState().startMining('alice');
    await advance(1000);
    expect(h.ws.tapQueue).toHaveLength(3);
    expect(h.sdk.counters.tapsAdded).toBe(0);
    h.network.eventsHeld = false;
    await advance(1300);
    expect(h.sdk.counters.tapsAdded).toBeGreaterThanOrEqual(3);
    expect(h.store.getState().tapCount).toBe(h.sdk.counters.tapsAdded);
    expect(logged('worker ready flush: sent 3 queued taps')).toBe(true);
  });

  it('sends the queue after 3 s without a ready signal, but not once the session has ended', async () => {
    const h = await loadEngine();
    h.ws.tapDeficit = 2;
    h.network.eventsHeld = true;
    h.store.getState().startMining('alice');
    await advance(2900);
    expect(h.sdk.counters.tapsAdded).toBe(0);
    await advance(300);
    expect(logged('worker ready fallback (3s timeout), flushing queue')).toBe(true);
    expect(h.sdk.counters.tapsAdded).toBeGreaterThanOrEqual(2);
    expect(h.ws.tapQueue).toHaveLength(0);

    // Next session: stopped before the fallback fires, so its queue stays unsent.
    await settle(h.store.getState().stopMining());
    await advance(2500); // the network's cooldown after the stopped session's result
    h.ws.tapDeficit = 2;
    h.store.getState().startMining('alice');
    await advance(300);
    const added = h.sdk.counters.tapsAdded;
    await settle(h.store.getState().stopMining());
    await advance(5000);
    expect(h.ws.tapQueue.length).toBeGreaterThanOrEqual(2);
    expect(h.sdk.counters.tapsAdded).toBe(added);
  });

  it('generates taps around the session centre at the chosen speed', async () => {
    const h = await loadEngine();
    h.tapSettings.getState().setTapsPerEpoch(100); // 1500 ms
    const taps: Array<[number, number]> = [];
    const addTap = h.adapter.addTap.bind(h.adapter);
    vi.spyOn(h.adapter, 'addTap').mockImplementation((x: number, y: number) => {
      taps.push([x, y]);
      addTap(x, y);
    });
    h.store.getState().startMining('alice');
    await advance(15_500);
    expect(taps.length).toBeGreaterThanOrEqual(9);
    const { cx, cy } = h.ws.tapCentre;
    for (const [x, y] of taps) {
      expect(Math.abs(x - cx)).toBeLessThanOrEqual(60);
      expect(Math.abs(y - cy)).toBeLessThanOrEqual(50);
    }
  });

  it.each([
    // deficit, tapSum5m before the session, queued, deficit left
    [25, 0, 10, 15],
    [3, 10, 3, 0],
    [8, 65, 5, 3],
    [5, 70, 0, 5],
  ])('make-up taps: deficit %i with tapSum5m %i queues %i and leaves %i', async (deficit, before, queued, left) => {
    const h = await loadEngine();
    h.network.credited.set(h.network.epochStartOf(Date.now()), before);
    h.ws.tapDeficit = deficit;
    h.network.eventsHeld = true;
    h.store.getState().startMining('alice');
    await advance(500);
    expect(h.ws.tapQueue).toHaveLength(queued);
    expect(h.ws.tapDeficit).toBe(left);
  });
});

describe('SDK events', () => {
  const corrupted = { action: 'status_updated', data: { status: 'removed', miner_state_corrupted: true } };

  it('reconnects and recovers 15 s after a corrupted state; the third in a row stops mining', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(1000);
    const built = h.sdk.counters.minersBuilt;

    h.sessionEngine.handleSdkEvent(JSON.stringify(corrupted));
    expect(h.forceReconnectAllWs).toHaveBeenCalledTimes(1);
    expect(h.store.getState().status).toBe('mining');
    await advance(14_000);
    expect(h.sdk.counters.minersBuilt).toBe(built);
    await advance(1500);
    expect(h.sdk.counters.minersBuilt).toBeGreaterThan(built);
    expect(logged('_doRecovery: reinit success')).toBe(true);

    await advance(20_000);
    expect(h.store.getState().status).toBe('mining');
    h.sessionEngine.handleSdkEvent(corrupted);
    h.sessionEngine.handleSdkEvent(corrupted);
    h.sessionEngine.handleSdkEvent(corrupted);
    expect(h.store.getState().status).toBe('error');
    expect(h.store.getState().error).toBe('Mining active in another window or device. Close other sessions and retry.');
    expect(h.toasts()).toContain('error: Mining conflict — another session is active. Close other tabs/devices and restart.');
    await advance(0);
    expect(h.hours.getState().onMiningStop).toHaveBeenCalledWith('alice', testUser().minerAddress);
    expect(h.ws.consecutiveCorrupted).toBe(0);
  });

  it('keeps the last 50 events and ends the session once whichever end signal comes first', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(1000);
    for (let i = 0; i < 60; i += 1) h.sessionEngine.handleSdkEvent({ action: 'noise', data: { i } });
    expect(h.store.getState().events).toHaveLength(50);
    expect(h.store.getState().events[49]).toEqual({ action: 'noise', data: { i: 59 } });

    h.sessionEngine.handleSdkEvent({ type: 'complete' });
    h.sessionEngine.handleSdkEvent({ action: 'session_end' });
    expect(h.store.getState().status).toBe('stopped');
    expect(h.ws.epochSessionCount).toBe(1);
  });

  it('counts failed submissions, toasts at the first and every third, records the 3rd and 10th', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(1000);
    for (let i = 0; i < 10; i += 1) h.sessionEngine.handleSdkEvent({ action: 'submit_session_root', data: null, error: `socket closed ${i}` });
    expect(h.ws.consecutiveRejections).toBe(10);
    expect(h.ws.submitFailed).toBe(true);
    expect(h.forceReconnectAllWs).toHaveBeenCalledTimes(10);
    const warnings = h.toasts().filter((t) => t === 'warning: Connection lost — reconnecting. Taps will resume shortly.');
    expect(warnings).toHaveLength(4); // 1, 3, 6, 9 — the stack keeps at most five toasts
    const streaks = h.trackEvent.mock.calls.filter(([name]) => name === 'mining_submit_failed_streak');
    expect(streaks.map(([, props]) => props)).toEqual([
      { streak: 3, epoch_session: 0, error: 'socket closed 2' },
      { streak: 10, epoch_session: 0, error: 'socket closed 9' },
    ]);
  });
});

describe('stopping', () => {
  it('stops with the tray text, the deleted record and the "mining_stopped" figures', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(40_000);
    const { totalSessions, totalTaps } = h.store.getState();
    const stopping = h.store.getState().stopMining();
    expect(h.store.getState().status).toBe('stopping');
    await settle(stopping);
    const s = h.store.getState();
    expect(s.status).toBe('stopped');
    expect(s.session?.status).toBe('stopped');
    expect(s.secondsLeft).toBe(0);
    expect(h.engine.getShouldAutoRestart()).toBe(false);
    expect(h.trackEvent).toHaveBeenCalledWith('mining_stopped', { duration_s: 40, sessions: totalSessions, taps: totalTaps });
    const { idbService } = await import('../../account');
    expect(await idbService.loadSession('alice')).toBeNull();
    await advance(60_000);
    expect(h.network.stats.sessionsStarted).toBe(totalSessions);
  });

  it('without a miner leaves "error" with the adapter\'s message', async () => {
    const h = await loadEngine();
    await settle(h.store.getState().stopMining());
    expect(h.store.getState().status).toBe('error');
    expect(h.store.getState().error).toBe('Miner not initialized. Call init() first.');
  });

  it('during a start under way lets that one session run, then stays stopped', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(60); // initialised, can_start() on its way
    void h.store.getState().stopMining();
    await advance(60_000);
    expect(h.network.stats.sessionsStarted).toBe(1);
    expect(h.store.getState().status).toBe('stopped');
  });

  it('is not undone by a next-start poll whose can_start() was in flight', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(15_500); // session over; the next-start poll follows
    // The stop lands while the poll's can_start() is on the network, which then answers true.
    const canStart = vi.spyOn(h.adapter, 'canStart').mockImplementation(() => {
      void h.store.getState().stopMining();
      return Promise.resolve(true);
    });
    await advance(30_000);
    expect(canStart).toHaveBeenCalledTimes(1);
    expect(h.engine.getShouldAutoRestart()).toBe(false);
    expect(h.network.stats.sessionsStarted).toBe(1);
  });
});

describe('hours', () => {
  it('with no hours left records "no_hours" and runs at most the session being started', async () => {
    const h = await loadEngine();
    h.hours.setState({ allowed: false });
    h.store.getState().startMining('alice');
    await advance(10);
    expect(h.store.getState()).toMatchObject({ status: 'idle', error: 'no_hours' });
    expect(h.hours.getState().onMiningStart).not.toHaveBeenCalled();
    await advance(120_000);
    expect(h.network.stats.sessionsStarted).toBe(1);
    expect(h.store.getState().status).toBe('stopped');
  });

  it('reports every session start to the hours store', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(40_000);
    expect(h.hours.getState().onMiningStart).toHaveBeenCalledTimes(h.network.stats.sessionsStarted);
    expect(h.hours.getState().onMiningStart).toHaveBeenCalledWith('alice', testUser().minerAddress);
  });

  it.each([
    ['while mining', true, 'stopped', null],
    ['after auto-restart has ended', false, 'idle', null],
  ] as const)('"hours:depleted" %s', async (_name, mining, status, error) => {
    const h = await loadEngine();
    if (mining) {
      h.store.getState().startMining('alice');
      await advance(1000);
    }
    const stop = vi.spyOn(h.adapter, 'stop');
    window.dispatchEvent(new CustomEvent('hours:depleted', { detail: { wallet: 'alice' } }));
    window.dispatchEvent(new CustomEvent('hours:depleted', { detail: { wallet: 'alice' } }));
    await advance(100);
    expect(stop).toHaveBeenCalledTimes(mining ? 1 : 0);
    expect(h.store.getState().status).toBe(status);
    expect(h.store.getState().error).toBe(error);
    expect(h.engine.getShouldAutoRestart()).toBe(false);
  });
});

describe('initialisation retries', () => {
  it('retries after 18, 30, 60, 60 s, then every 120 s; a stop clears the count', async () => {
    const h = await loadEngine({ network: { latencyMs: 0 } });
    h.network.setOutage(true);
    h.store.getState().startMining('alice');
    await advance(100);
    expect(h.store.getState()).toMatchObject({ status: 'idle', error: 'Server unavailable. Retrying... (1/5)' });
    const steps: Array<[number, string]> = [
      [18_000, 'Server unavailable. Retrying... (2/5)'],
      [30_000, 'Server unavailable. Retrying... (3/5)'],
      [60_000, 'Server unavailable. Retrying... (4/5)'],
      [60_000, 'Server unavailable. Restarting by itself...'],
    ];
    for (const [ms, error] of steps) {
      await advance(ms - 200);
      const before = h.store.getState().error;
      await advance(200);
      expect(h.store.getState()).toMatchObject({ status: 'idle', error });
      expect(before).not.toBe(error);
    }
    expect(h.ws.initFailures).toBe(5);
    await advance(119_000);
    expect(h.ws.initFailures).toBe(5);
    await advance(1200);
    expect(h.ws.initFailures).toBe(6);

    void h.store.getState().stopMining();
    expect(h.ws.initFailures).toBe(0);
    h.store.getState().startMining('alice');
    await advance(100);
    expect(h.store.getState().error).toBe('Server unavailable. Retrying... (1/5)');
    await advance(120_000);
    expect(h.network.stats.networkErrors).toBeGreaterThan(0);
  });

  it('offline: waits for the network and retries 2 s after it returns; success clears the count', async () => {
    const h = await loadEngine();
    const onLine = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    h.network.setOutage(true);
    h.store.getState().startMining('alice');
    await advance(100);
    expect(h.store.getState().error).toBe('No network. Waiting... (1/5)');
    await advance(5000);
    h.network.setOutage(false);
    onLine.mockReturnValue(true);
    window.dispatchEvent(new Event('online'));
    await advance(1900);
    expect(h.network.stats.sessionsStarted).toBe(0);
    await advance(400);
    expect(h.store.getState().status).toBe('mining');
    expect(h.ws.initFailures).toBe(0);
    expect(logged('🌐 network restored — force retry in 2s')).toBe(true);
  });

  it('a start the SDK refuses is retried after 18 s', async () => {
    const h = await loadEngine();
    h.network.failNext('StartSession', rateLimitError());
    h.store.getState().startMining('alice');
    await advance(1000);
    expect(h.store.getState().status).toBe('error');
    expect(h.store.getState().error).toContain('429');
    expect(h.hours.getState().onMiningStop).toHaveBeenCalled();
    await advance(18_000);
    expect(h.store.getState().status).toBe('mining');
    expect(h.network.stats.sessionsStarted).toBe(1);
  });

  it('can_start() false: re-initialises with rotated endpoints, else reports the stuck session and retries', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(1000);
    await settle(h.store.getState().stopMining());
    // The network keeps refusing new sessions (e.g. a session of an earlier page still open).
    h.network.cooldownUntil = Date.now() + 60_000;
    h.store.getState().startMining('alice');
    await advance(1000);
    expect(logged('can_start()=false — stale IDB session')).toBe(true);
    expect(h.store.getState()).toMatchObject({ status: 'idle', error: 'SDK session stuck. Restart the app.' });
    await advance(17_000);
    expect(h.network.stats.sessionsStarted).toBe(1);
    h.network.cooldownUntil = 0;
    await advance(2000);
    expect(h.store.getState().status).toBe('mining');
    expect(h.network.stats.sessionsStarted).toBe(2);
  });

  it('without credentials a stuck session is not retried', async () => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(1000);
    await settle(h.store.getState().stopMining());
    h.auth.setState({ user: testUser({ miningKeys: null }) });
    h.network.cooldownUntil = Date.now() + 60_000;
    h.network.failNext('CanStartSession', networkError());
    h.store.getState().startMining('alice');
    await advance(60_000);
    expect(logged('can_start() recovery: no credentials in auth store')).toBe(true);
    expect(h.network.stats.sessionsStarted).toBe(1);
  });
});
