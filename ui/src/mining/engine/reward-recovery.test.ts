import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../../tests/support/fake-host';
import { advance, loadEngine, testUser, setUpEngineClock } from '../testing/engine-harness';
import {
  EXIT_CLAIM_REFUSED,
  EXIT_KEY_NOT_REGISTERED,
  EXIT_SESSION_RUNNING,
  networkError,
  rateLimitError,
  refusal,
} from '../testing/fake-miner-network';

vi.mock('../quill-engine', async (orig) => (await import('../testing/mocks')).mockQuillEngine(await orig()));
vi.mock('../hours-store', async () => (await import('../testing/mocks')).mockHoursStore());
vi.mock('../../account', async (orig) => (await import('../testing/mocks')).mockAccount(await orig()));
vi.mock('../../base', async (orig) => (await import('../testing/mocks')).mockBase(await orig()));

const { lines, logged } = setUpEngineClock();
afterEach(() => removeFakeHost());
async function settle<T>(work: Promise<T>): Promise<T> {
  await advance(1100); // past the network's latency and its least spacing between two claims
  return work;
}

describe('rate limiting', () => {
  it.each(['claim', 'chain read'] as const)('a 429 to a %s pauses claims and chain reads for 120 s, without counting as a failure', async (source) => {
    const h = await loadEngine();
    const store = () => h.store.getState();
    await settle(h.rewards.ensureMinerInitialized());
    if (source === 'claim') {
      h.network.failNext('ClaimReward', rateLimitError());
      await settle(store().collectReward('auto'));
      expect(store().rewardLog[0]).toMatchObject({ status: 'error', trigger: 'auto' });
      expect(store().rewardLog[0].error).toContain('429');
    } else {
      h.network.failNext('MinerAccount', rateLimitError());
      await settle(store().fetchChainData());
    }
    expect(h.ws.consecutiveRewardErrors).toBe(0);
    const entries = store().rewardLog.length;
    const requests = h.network.stats.requests;
    await settle(store().collectReward('session_end'));
    await settle(store().fetchChainData());
    expect(h.network.stats.requests).toBe(requests);
    expect(store().rewardLog).toHaveLength(entries);
    expect(logged('GraphQL backoff active')).toBe(true);

    await advance(120_000);
    await settle(store().collectReward('auto'));
    expect(store().rewardLog[0].status).toBe('success');
  });
});

describe('failed claims', () => {
  const fail = () => new Error('socket hang up');
  const refuse = () => refusal('reward claim refused', EXIT_CLAIM_REFUSED);

  it.each([
    ['two failures, a success, two failures', [fail, fail, null, fail, fail], false, null],
    ['three failures in a row', [fail, fail, fail], true, 'info: Mining engine recovering — please wait...'],
    ['three contract refusals in a row', [refuse, refuse, refuse], false, 'warning: Taps not registering — try Re-confirm Keys in Settings.'],
  ] as const)('%s', async (_name, outcomes, recovers, toastText) => {
    const h = await loadEngine();
    await settle(h.rewards.ensureMinerInitialized());
    h.ws.shouldAutoRestart = true;
    h.ws.miningWallet = 'alice';
    for (const outcome of outcomes) {
      if (outcome) h.network.failNext('ClaimReward', outcome());
      await settle(h.store.getState().collectReward('auto'));
    }
    await advance(500);
    expect(h.sdk.counters.minersBuilt).toBe(recovers ? 2 : 1);
    expect(logged('_doRecovery: reinit success')).toBe(recovers);
    expect(h.hours.getState().onMiningStop).toHaveBeenCalledTimes(recovers ? 1 : 0);
    expect(h.toasts()).toEqual(toastText ? [toastText] : []);
    expect(h.store.getState().rewardLog.filter((e) => e.status === 'error')).toHaveLength(outcomes.filter(Boolean).length);
  });

  it('logs "Miner not initialized" when no miner can be built, keeping the newest 100 entries first', async () => {
    const h = await loadEngine({ user: null });
    for (let i = 0; i < 105; i += 1) {
      await h.store.getState().collectReward(i === 104 ? 'session_end' : 'auto');
    }
    const log = h.store.getState().rewardLog;
    expect(log).toHaveLength(100);
    expect(log[0]).toMatchObject({ trigger: 'session_end', status: 'error', error: 'Miner not initialized' });
    expect(log[0].id).toMatch(/^\d+-[0-9a-z]{5}$/);
  });
});

describe('chain reads after claims', () => {
  it('fills the entry\'s tapSum5m from the read that follows a successful claim', async () => {
    const h = await loadEngine();
    h.network.credited.set(h.network.epochStartOf(Date.now()), 12);
    await settle(h.store.getState().collectReward('auto'));
    await advance(200);
    expect(h.store.getState().rewardLog[0]).toMatchObject({ status: 'success', tapSum5m: 12n });
    expect(h.ws.positiveTapsSeen).toBe(true);
  });

  it.each([
    // mining wanted, positive taps seen this epoch, cooldown set
    [true, true, true],
    [true, false, false],
    [false, true, false],
  ])('drought detector: wanted=%s, positive seen=%s → cooldown %s', async (wanted, seen, cooldown) => {
    const h = await loadEngine();
    h.ws.shouldAutoRestart = wanted;
    h.ws.positiveTapsSeen = seen;
    await settle(h.store.getState().collectReward('auto'));
    await advance(200);
    const until = h.ws.epochResetCooldownUntil;
    expect(until > Date.now()).toBe(cooldown);
    expect(h.store.getState().rewardLog[0].tapSum5m).toBe(0n);
    if (cooldown) {
      expect(until - Date.now()).toBeGreaterThan(8000);
      await settle(h.store.getState().collectReward('auto'));
      await advance(200);
      expect(h.ws.epochResetCooldownUntil).toBe(until);
      expect(logged('DROUGHT DETECTOR: tapSum5m=0, cooldown already active')).toBe(true);
    }
    if (wanted && !seen) expect(logged('no positive taps seen yet — normal epoch start')).toBe(true);
  });

  it('three distinct short epochs with credited taps trigger one epoch-boundary claim, then counting starts afresh', async () => {
    const h = await loadEngine({ network: { epochSeconds: 60 } });
    await settle(h.rewards.ensureMinerInitialized());
    const boundaryClaims = () => h.store.getState().rewardLog.filter((e) => e.trigger === 'epoch_boundary').length;
    for (let epoch = 0; epoch < 4; epoch += 1) {
      h.network.credited.set(h.network.epochStartOf(Date.now()), 3);
      await settle(h.store.getState().fetchChainData());
      await settle(h.store.getState().fetchChainData()); // same epoch again: no new value
      expect(boundaryClaims()).toBe(epoch >= 2 ? 1 : 0);
      await advance(60_000);
    }
    expect(h.ws.distinctEpochs.size).toBe(2);
    expect(h.store.getState().chainData?.tapSum5m).toBe(3n);
  });
});

describe('reward poll', () => {
  it.each(['desktop host', 'browser'] as const)('in the %s claims on each tick only while mining is wanted', async (where) => {
    const host = where === 'desktop host' ? installFakeHost() : null;
    const h = await loadEngine();
    await settle(h.rewards.ensureMinerInitialized());
    h.store.getState().ensureRewardPollRunning();
    h.store.getState().ensureRewardPollRunning();
    const tick = async () => {
      if (host) host.emit('mining://reward-tick');
      else await advance(15_000);
      await advance(1100);
    };
    await tick();
    expect(h.store.getState().rewardLog).toHaveLength(0);
    h.ws.shouldAutoRestart = true;
    await tick();
    await tick();
    expect(h.store.getState().rewardLog.map((e) => e.trigger)).toEqual(['auto', 'auto']);
    if (host) {
      expect(host.calls.filter((c) => c.command === 'start_reward_poll')).toHaveLength(1);
      expect(logged('native reward-tick: mining inactive, skipping get_reward()')).toBe(true);
    } else {
      expect(logged('⏸ reward poll: mining inactive, skipping get_reward()')).toBe(true);
    }
  });

  it('foregrounding twice within 5 s claims once; while mining is wanted but stalled it recovers and resumes', async () => {
    const h = await loadEngine();
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('visible');
    const foreground = () => document.dispatchEvent(new Event('visibilitychange'));
    await settle(h.rewards.ensureMinerInitialized());
    h.store.getState().ensureRewardPollRunning();
    h.ws.shouldAutoRestart = true;
    h.ws.miningWallet = 'alice';
    h.ws.inRestartGap = true; // between sessions: no recovery
    foreground();
    await advance(2000);
    foreground();
    await advance(1100);
    expect(h.store.getState().rewardLog).toHaveLength(1);
    expect(h.sdk.counters.minersBuilt).toBe(1);

    await advance(5000);
    h.ws.inRestartGap = false; // e.g. waiting for an epoch reset, status "stopped"
    h.store.setState({ status: 'stopped' });
    foreground();
    await advance(1500);
    expect(h.store.getState().rewardLog).toHaveLength(2);
    expect(h.sdk.counters.minersBuilt).toBe(2);
    expect(h.store.getState().status).toBe('mining');
  });
});

describe('miner initialisation on demand', () => {
  it('warns once at the third failure in a row with exit code 402; any other error starts the count again', async () => {
    const h = await loadEngine({ network: { registeredKey: 'ff'.repeat(32) } });
    for (let i = 0; i < 4; i += 1) expect(await settle(h.rewards.ensureMinerInitialized())).toBe(false);
    expect(h.toasts()).toEqual(['warning: Mining keys not registered. Open Settings → Re-confirm Keys.']);
    expect(h.ws.init402Failures).toBe(4);
    expect(h.auth.getState().keysNotRegistered).toBe(true);
    h.network.failNext('MinerNew', networkError());
    await settle(h.rewards.ensureMinerInitialized());
    expect(h.ws.init402Failures).toBe(0);
  });

  it('gives up after its time limit and lets the next call join the initialisation still running', async () => {
    const h = await loadEngine({ network: { latencyMs: 30_000 } });
    const first = h.rewards.ensureMinerInitialized();
    await advance(20_100);
    expect(await first).toBe(false);
    const second = h.rewards.ensureMinerInitialized();
    await advance(10_000);
    expect(await second).toBe(true);
    expect(h.sdk.counters.minersBuilt).toBe(1);
    expect(logged('init already in progress')).toBe(true);
  });

  it('recovery without credentials gives up; a recovery while one runs is dropped', async () => {
    const h = await loadEngine({ user: testUser({ minerAddress: '' }) });
    await settle(h.rewards._doRecovery());
    expect(logged('_doRecovery: no credentials in auth store, aborting')).toBe(true);
    h.auth.setState({ user: testUser() });
    const one = h.rewards._doRecovery();
    const two = h.rewards._doRecovery();
    await settle(Promise.all([one, two]));
    expect(logged('_doRecovery: already in progress, skipping')).toBe(true);
    expect(h.sdk.counters.minersBuilt).toBe(1);
  });
});

describe('restore probe', () => {
  type Site = 'initialisation' | 'session start';

  /**
   * Starts mining and lets the start fail at `site` with `error`, on a network without latency so
   * that the failure comes within milliseconds of the start (`h.startedAt`). The reward poll is held
   * off: every request is the start's or the probe's.
   */
  async function failStart(site: Site, error: Error, options: { initFailures?: number; registeredKey?: string } = {}) {
    const h = await loadEngine({ network: { latencyMs: 0, registeredKey: options.registeredKey } });
    h.ws.rewardPollRunning = true;
    h.ws.initFailures = options.initFailures ?? 0;
    h.network.failNext(site === 'initialisation' ? 'MinerNew' : 'StartSession', error);
    const startedAt = Date.now();
    h.store.getState().startMining('alice');
    await advance(100);
    expect(h.store.getState().status).toBe(site === 'initialisation' ? 'idle' : 'error');
    return { ...h, startedAt };
  }

  /** Times of the calls of `op` from now on, relative to `from`, to the nearest 100 ms. */
  function callTimes(h: Awaited<ReturnType<typeof loadEngine>>, op: 'minerNew' | 'minerAccount', from: number): number[] {
    const times: number[] = [];
    const original = h.network[op].bind(h.network) as (...args: never[]) => Promise<unknown>;
    vi.spyOn(h.network, op).mockImplementation(((...args: never[]) => {
      times.push(Math.round((Date.now() - from) / 100) * 100);
      return original(...args);
    }) as never);
    return times;
  }

  const retries = () => lines.filter((l) => l.includes('🔄 retry: attempting startMining')).length;

  it.each([
    // the failure, its retry delay, the probe's read
    ['initialisation', 60_000, 'minerNew'],
    ['session start', 18_000, 'minerAccount'],
  ] as const)('after a failed %s the first probe that reaches the network brings the retry forward to 2 s', async (site, delay, op) => {
    // The 4th failed initialisation in a row waits 60 s.
    const h = await failStart(site, networkError(), { initFailures: 3 });
    h.network.setOutage(true);
    const probes = callTimes(h, op, h.startedAt);
    await advance(5900);
    expect(probes).toEqual([5000]);
    h.network.setOutage(false);

    await advance(5900);
    expect(probes).toEqual([5000, 10_000]);
    expect(h.network.stats.sessionsStarted).toBe(0);
    expect(logged('🌐 network restored — force retry in 2s')).toBe(true);
    await advance(200);
    expect(h.store.getState().status).toBe('mining');
    expect(h.network.stats.sessionsStarted).toBe(1);
    // The probe built the miner the retry used: the failure streak is over.
    if (site === 'initialisation') expect(h.ws.initFailures).toBe(0);

    await advance(delay);
    expect(retries()).toBe(1);
  });

  it('probes every 5 s while the network stays down; the retry ends the probe and its failure starts one new probe', async () => {
    const h = await failStart('initialisation', networkError());
    h.network.setOutage(true);
    const requests = callTimes(h, 'minerNew', h.startedAt);
    await advance(40_000 - 100);
    // Retries after 18 s, then 30 s more (at 48 s); probes in between.
    expect(requests).toEqual([5000, 10_000, 15_000, 18_000, 23_000, 28_000, 33_000, 38_000]);
    expect(logged('network restored')).toBe(false);
    expect(h.ws.initFailures).toBe(2);
  });

  it('the retry ends the probe, also when its start ends without scheduling another retry', async () => {
    const h = await failStart('initialisation', networkError());
    h.network.setOutage(true);
    await advance(16_000);
    h.network.setOutage(false);
    // The network keeps refusing new sessions: the retry's start ends as a stuck session.
    h.network.cooldownUntil = Date.now() + 600_000;
    await advance(3000);
    expect(h.store.getState().error).toBe('SDK session stuck. Restart the app.');
    const requests = h.network.stats.requests;
    await advance(10_000);
    expect(h.network.stats.requests).toBe(requests);
    expect(logged('network restored')).toBe(false);
  });

  it.each([
    ['keys not registered (402)', 'initialisation', refusal('mining key is not registered on the miner for this app', EXIT_KEY_NOT_REGISTERED)],
    ['rate limited (429)', 'initialisation', rateLimitError()],
    ['a session running elsewhere (exit code 60)', 'session start', refusal('a session is already running for this miner', EXIT_SESSION_RUNNING)],
    ['rate limited (429)', 'session start', rateLimitError()],
  ] as const)('no probe after %s at the %s: nothing is sent until the retry', async (_name, site, error) => {
    const h = await failStart(site, error);
    const requests = h.network.stats.requests;
    await advance(17_800);
    expect(h.network.stats.requests).toBe(requests);
    expect(logged('restore probe')).toBe(false);
    await advance(200);
    expect(retries()).toBe(1);
  });

  it.each([
    // the probe's second answer, the probes, whether the retry comes forward (else it keeps its 60 s)
    ['a 429: asks again', (h: Awaited<ReturnType<typeof loadEngine>>) => h.network.failNext('MinerNew', rateLimitError()), [5000, 10_000, 15_000], true],
    ['a 402: stops probing', (h: Awaited<ReturnType<typeof loadEngine>>) => { h.network.registeredKey = 'ff'.repeat(32); }, [5000, 10_000], false],
  ] as const)('a probe answered with %s', async (_name, answer, expected, forward) => {
    const h = await failStart('initialisation', networkError(), { initFailures: 3 });
    h.network.setOutage(true);
    const requests = callTimes(h, 'minerNew', h.startedAt);
    await advance(5900);
    h.network.setOutage(false);
    answer(h);
    await advance(60_000 - 6000 - 200);
    expect(requests).toEqual(expected);
    expect(logged('🌐 network restored')).toBe(forward);
    expect(retries()).toBe(forward ? 1 : 0);
    if (forward) expect(h.network.stats.sessionsStarted).toBeGreaterThan(0);
    else expect(logged('restore probe: network answered with')).toBe(true);
    // The probe's refusal counts towards the "keys not registered" warning like any other.
    expect(h.ws.init402Failures).toBe(forward ? 0 : 1);
    await advance(300);
    expect(retries()).toBe(1);
  });

  it("a probe's initialisation that never answers gives up at the time limit and probing goes on", async () => {
    const h = await failStart('initialisation', networkError(), { initFailures: 3 });
    h.network.setOutage(true);
    await advance(4800);
    h.network.setOutage(false);
    h.network.latencyMs = 600_000;
    await advance(20_200);
    expect(h.ws.initError).toContain('timed out after 20000ms');
    expect(logged('restore probe: network answered with')).toBe(false);
    expect(h.ws.cancelProbe).not.toBeNull();
  });

  it.each([
    ['the browser is offline', null],
    ['a 429 back-off runs for 30 s', 30_000],
  ] as const)('sends nothing while %s', async (_name, backoffMs) => {
    const h = await loadEngine({ network: { latencyMs: 0 } });
    if (backoffMs === null) vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    h.network.setOutage(true);
    h.ws.initFailures = 3;
    const startedAt = Date.now();
    h.store.getState().startMining('alice');
    await advance(100);
    if (backoffMs !== null) h.ws.graphqlBackoffUntil = startedAt + backoffMs;
    const requests = callTimes(h, 'minerNew', startedAt);
    await advance(45_000);
    expect(requests).toEqual(backoffMs === null ? [] : [30_000, 35_000, 40_000, 45_000]);
  });

  it.each(['stopMining', 'cancelMinerRetry'] as const)('%s ends the probe', async (how) => {
    const h = await failStart('initialisation', networkError(), { initFailures: 3 });
    h.network.setOutage(true);
    await advance(6000);
    const requests = h.network.stats.requests;
    if (how === 'stopMining') void h.store.getState().stopMining();
    else h.rewards.cancelMinerRetry();
    await advance(120_000);
    expect(h.network.stats.requests).toBe(requests);
    expect(h.ws.cancelProbe).toBeNull();
  });
});
