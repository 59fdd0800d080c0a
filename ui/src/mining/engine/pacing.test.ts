import { describe, expect, it, vi } from 'vitest';
import type { ChainData } from '../quill-engine';
import { advance, ENGINE_T0, loadEngine, setUpEngineClock } from '../testing/engine-harness';

vi.mock('../quill-engine', async (orig) => (await import('../testing/mocks')).mockQuillEngine(await orig()));
vi.mock('../hours-store', async () => (await import('../testing/mocks')).mockHoursStore());
vi.mock('../../account', async (orig) => (await import('../testing/mocks')).mockAccount(await orig()));
vi.mock('../../base', async (orig) => (await import('../testing/mocks')).mockBase(await orig()));

const { lines, logged } = setUpEngineClock();
const chain = (tapSum5m: bigint): ChainData => ({ tapSum: tapSum5m, tapSum5m, epochStart: 0n, epoch5mStart: 1n, fetchedAt: 0 });
const gaps = (times: number[]) => times.slice(1).map((t, i) => t - times[i]);

describe('tap audit', () => {
  it('records the baseline first, then counts missed taps up to 70, and resets on a falling counter', async () => {
    const h = await loadEngine();
    const audit = h.pacing.tapAudit;
    audit(chain(30n));
    expect(h.ws.tapDeficit).toBe(0);
    expect(logged('Tap audit: first session_accepted, recording baseline= 30')).toBe(true);
    audit(chain(35n)); // 5 of 7 credited
    expect(h.ws.tapDeficit).toBe(2);
    audit(chain(42n));
    expect(h.ws.tapDeficit).toBe(2);
    for (let i = 0; i < 12; i += 1) audit(chain(42n));
    expect(h.ws.tapDeficit).toBe(70);
    const high = h.trackEvent.mock.calls.filter(([name]) => name === 'mining_tap_deficit_high');
    expect(high[0][1]).toEqual({ deficit: 37, missed_this_session: 7, consecutive_rejections: 0, epoch_session: 0 });

    h.ws.epochSessionCount = 6;
    h.ws.positiveTapsSeen = true;
    audit(chain(4n));
    expect(h.ws).toMatchObject({ epochSessionCount: 0, tapDeficit: 0, auditBaseline: null, positiveTapsSeen: false, prevTapSum5m: 4n });
    expect(h.ws.epochResetCooldownUntil - Date.now()).toBe(10_000);

    audit(chain(70n));
    expect(h.ws.epochFull).toBe(true);
  });

  it('holds the first start of a new epoch for the reset cooldown', async () => {
    const h = await loadEngine({ network: { epochSeconds: 120 } });
    h.store.getState().startMining('alice');
    await advance(200_000);
    expect(logged('session_accepted: epoch reset detected')).toBe(true);
    expect(logged('canStart=true but epoch reset cooldown')).toBe(true);
  });
});

describe('next start', () => {
  it('pauses 60 s after ten counted sessions; a rejected session is not counted', async () => {
    const h = await loadEngine({ network: { epochSeconds: 86_400, allowance: 10_000 } });
    h.store.getState().startMining('alice');
    await advance(5000);
    h.sessionEngine.handleSdkEvent({ action: 'session_rejected', data: { reason: 'test' } });
    await advance(250_000);
    const g = gaps(h.network.stats.startedAt);
    // 11 sessions (one not counted), then the extended cooldown.
    const pause = g.findIndex((gap) => gap > 60_000);
    expect(pause).toBe(10);
    expect(g[pause]).toBeGreaterThanOrEqual(75_000);
    expect(g[pause]).toBeLessThan(77_000);
    expect(logged('🏁 10 sessions done — extended cooldown 60s')).toBe(true);
    expect(h.ws.epochSessionCount).toBeLessThan(10);
  });

  it.each([
    [1, 5000],
    [2, 10_000],
    [3, 20_000],
    [4, 40_000],
    [5, 60_000],
    [6, 60_000],
  ])('after %i rejections the next start waits %i ms; an acceptance brings back the 1 s poll', async (n, wait) => {
    const h = await loadEngine({ network: { epochSeconds: 86_400, allowance: 10_000 } });
    h.store.getState().startMining('alice');
    await advance(5000);
    for (let i = 0; i < n; i += 1) h.sessionEngine.handleSdkEvent({ action: 'session_rejected', data: { reason: 'test' } });
    await advance(10_000 + wait + 20_000);
    const [first, second] = gaps(h.network.stats.startedAt);
    expect(first - 15_000).toBeGreaterThanOrEqual(wait);
    expect(first - 15_000).toBeLessThan(wait + 1000);
    // The session's acceptance cleared the count: the next start follows within the network's cooldown.
    expect(second - 15_000).toBeLessThan(3500);
    expect(h.ws.consecutiveRejections).toBe(0);
  });

  it.each([
    ['without a failed submission', false, 'timeout, no submit error → starting anyway'],
    ['after a failed submission', true, 'submit failed + timeout → recovery'],
  ] as const)('when the miner refuses a next start for 18 s %s', async (_name, submitFailed, line) => {
    const h = await loadEngine();
    h.store.getState().startMining('alice');
    await advance(10_000);
    if (submitFailed) h.sessionEngine.handleSdkEvent({ action: 'submit_session_root', data: null, error: 'connection reset' });
    await advance(5300); // the session has ended
    h.network.cooldownUntil = Date.now() + 120_000;
    const endedAt = Date.now();
    await advance(17_000);
    expect(logged(line)).toBe(false);
    await advance(2000);
    expect(logged(line)).toBe(true);
    expect(logged('still false after')).toBe(true);
    expect(logged('_doRecovery: starting dead-SDK recovery')).toBe(submitFailed);
    // Either way the next start is attempted, which finds the session stuck and retries later.
    expect(logged('can_start()=false — stale IDB session')).toBe(true);
    expect(Date.now() - endedAt).toBeLessThan(20_000);
  });
});

describe('epoch allowance', () => {
  it('a full epoch pauses sessions until the network resets it, rewards still claimed', async () => {
    const h = await loadEngine({ network: { epochSeconds: 300 } });
    h.tapSettings.getState().setTapsPerEpoch(100);
    h.store.getState().startMining('alice');
    await advance(290_000);
    expect(h.network.tapSum5m()).toBe(70);
    expect(logged('🏁 EPOCH FULL: tap_sum_5m=70 ≥ 70 — sessions PAUSED until epoch reset')).toBe(true);
    const fullAt = h.network.stats.acceptedAt.at(-1) ?? 0;
    expect(h.network.stats.startedAt.filter((t) => t > fullAt)).toEqual([]);
    const claimsWhilePaused = h.network.stats.claims;
    expect(h.store.getState().status).toBe('stopped');
    expect(h.engine.getInRestartGap()).toBe(false);

    await advance(45_000); // reset at 300 s; the wait checks every 30 s
    const resumed = h.network.stats.startedAt.filter((t) => t >= ENGINE_T0 + 300_000);
    expect(resumed.length).toBeGreaterThan(0);
    expect(resumed[0] - (ENGINE_T0 + 300_000)).toBeLessThan(31_000);
    expect(logged('Epoch reset confirmed: tap_sum_5m=0 (prev=70) — resuming')).toBe(true);
    expect(h.network.stats.claims).toBeGreaterThan(claimsWhilePaused);
  });

  it('brings back a miner lost during the wait, so the reset is still seen within a check interval', async () => {
    const h = await loadEngine({ network: { epochSeconds: 300 } });
    h.tapSettings.getState().setTapsPerEpoch(100);
    h.store.getState().startMining('alice');
    await advance(200_000);
    expect(h.ws.epochFull).toBe(true);
    h.adapter.destroy(); // what a recovery whose re-initialisation failed leaves behind
    await advance(100_000 + 45_000);
    const resumed = h.network.stats.startedAt.filter((t) => t >= ENGINE_T0 + 300_000);
    expect(resumed.length).toBeGreaterThan(0);
    expect(resumed[0] - (ENGINE_T0 + 300_000)).toBeLessThan(31_000);
  });

  it('gives up waiting for a reset after 10 minutes and forces a restart', async () => {
    const h = await loadEngine({ network: { epochSeconds: 86_400 } });
    h.tapSettings.getState().setTapsPerEpoch(100);
    h.store.getState().startMining('alice');
    await advance(200_000);
    expect(h.ws.epochFull).toBe(true);
    const started = h.network.stats.sessionsStarted;
    const waitFrom = (h.network.stats.acceptedAt.at(-1) ?? 0) + 1000;
    await advance(waitFrom + 590_000 - Date.now());
    expect(h.network.stats.sessionsStarted).toBe(started);
    expect(logged('Still waiting for epoch reset: tap_sum_5m=70/70')).toBe(true);
    await advance(40_000);
    expect(logged('Epoch reset check timeout (10m) — forcing restart')).toBe(true);
    expect(h.network.stats.sessionsStarted).toBeGreaterThan(started);
    await advance(60_000);
    expect(h.ws.epochFull).toBe(true); // the forced sessions found the epoch still full
  });

  it('a stop ends every pacing wait at its next step', async () => {
    const h = await loadEngine({ network: { epochSeconds: 86_400 } });
    h.tapSettings.getState().setTapsPerEpoch(100);
    h.store.getState().startMining('alice');
    await advance(200_000);
    expect(h.ws.epochFull).toBe(true);
    void h.store.getState().stopMining();
    const started = h.network.stats.sessionsStarted;
    const seen = lines.length;
    await advance(900_000);
    expect(h.network.stats.sessionsStarted).toBe(started);
    expect(lines.slice(seen).some((l) => l.includes('Still waiting for epoch reset'))).toBe(false);
  });
});
