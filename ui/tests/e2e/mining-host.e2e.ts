// Unattended mining in the desktop host with its window hidden in the tray, against devnet with a
// short epoch: sessions go on, reward ticks claim, the epoch's allowance is reached and mining pauses
// until the network resets the epoch, then resumes. The counters are read from the network itself.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HIDE_LINE } from './support/host-session';
import { type HostMining, MINING_ACTIVE, startHostMining } from './support/host-mining';
import type { MinerAccount } from './support/devnet-stack';

// 15 s sessions credit at most 10 taps each, so a short epoch has to leave room for seven of them
// (about two minutes) to reach the 70-tap allowance, and some more for a pause worth observing.
const EPOCH_SECONDS = 210;
const ALLOWANCE = 70;
const REWARD_TICK = '[deskapp] reward-tick → emit';

// Drives the product build by keyboard on the configured devnet port. On a clean CI clone the wallet link
// never reached the recording browser, so it runs only on request until it moves to the WebDriver driver
// of host/tests/e2e-ui (TAPQUARRY_HOST_MINING_E2E=1 npm run e2e).
const wanted = process.env.TAPQUARRY_HOST_MINING_E2E === '1';

let run: HostMining;

beforeAll(async () => {
  if (!wanted) return;
  run = await startHostMining('alice', ['--epoch-seconds', String(EPOCH_SECONDS)], { tapsPerEpoch: 100 });
}, 180_000);

afterAll(async () => {
  await run?.close();
});

interface Sample extends MinerAccount {
  at: number;
  liquid: number;
}

describe.skipIf(!wanted)('mining in the desktop host, window hidden', () => {
  it('keeps mining and claiming in the tray, pauses at the allowance and resumes after the epoch reset', async () => {
    const { host, stack } = run;
    const address = (await stack.wallet('alice')).minerAddress as string;
    const sample = async (): Promise<Sample> => ({
      at: Date.now(),
      ...(await stack.minerAccount(address)),
      liquid: Number((await stack.wallet('alice')).liquid ?? 0),
    });

    const hiddenAt = Date.now();
    await host.hide();
    await host.waitLine(HIDE_LINE, 10_000);
    await new Promise((r) => setTimeout(r, 500));
    expect(await host.visible()).toBe(false);
    const atHide = await sample();

    // Watch until an epoch has filled and the one after it has credited taps again.
    const samples: Sample[] = [atHide];
    let full: Sample | undefined;
    let resumed: Sample | undefined;
    const deadline = Date.now() + (3 * EPOCH_SECONDS + 120) * 1000;
    while (!resumed && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 1000));
      const s = await sample();
      samples.push(s);
      if (!full && s.tapSum5m >= ALLOWANCE) full = s;
      if (full && s.epoch5mStart > full.epoch5mStart && s.tapSum5m > 0) resumed = s;
    }
    const starts = host.lines().filter((l) => l.text === MINING_ACTIVE && l.at > hiddenAt).map((l) => l.at);
    const summary = `full=${JSON.stringify(full)} resumed=${JSON.stringify(resumed)} starts=${starts.map((t) => Math.round((t - hiddenAt) / 1000)).join(',')}`;

    expect(full, summary).toBeDefined();
    expect(resumed, summary).toBeDefined();
    if (!full || !resumed) return;
    expect(full.tapSum5m).toBe(ALLOWANCE);

    // Sessions ran with the window hidden, and reward ticks claimed: the wallet's liquid balance grew.
    expect(starts.filter((t) => t < full.at).length, summary).toBeGreaterThanOrEqual(2);
    expect(host.lines().filter((l) => l.text === REWARD_TICK && l.at > hiddenAt).length).toBeGreaterThanOrEqual(3);
    expect(resumed.liquid).toBeGreaterThan(atHide.liquid);

    // Paused: no session starts from shortly after the allowance was reached until the epoch ended
    // (the session already under way when the counter reached 70 may still end and one more begin).
    const epochEnd = (full.epoch5mStart + EPOCH_SECONDS) * 1000;
    const lastBeforeReset = starts.filter((t) => t < epochEnd);
    const pausedFrom = full.at + 40_000;
    expect(lastBeforeReset.filter((t) => t > pausedFrom && t < epochEnd), summary).toEqual([]);
    expect(epochEnd - (lastBeforeReset.at(-1) ?? 0), summary).toBeGreaterThan(20_000);

    // Resumed: a session started within the epoch-reset check interval (30 s) after the reset.
    const firstAfter = starts.find((t) => t >= epochEnd);
    expect(firstAfter, summary).toBeDefined();
    expect((firstAfter ?? Infinity) - epochEnd, summary).toBeLessThan(45_000);
    expect(await host.visible()).toBe(false);
  }, 900_000);
});
