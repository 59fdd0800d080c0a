// The real engine modules, driven by fake timers against the simulated miner contract, for a day
// or more of simulated time. Prints figures; asserts nothing about them.
import { afterEach, beforeEach, it, vi } from 'vitest';
import { loadEngine } from '../../ui/src/mining/testing/engine-harness';
import { seededRandom } from '../../ui/src/mining/testing/fake-miner-network';
import type { FakeNetworkFaults } from '../../ui/src/mining/testing/fake-miner-network';

vi.mock('../../ui/src/mining/quill-engine', async (orig) =>
  (await import('../../ui/src/mining/testing/mocks')).mockQuillEngine(await orig()),
);
vi.mock('../../ui/src/mining/hours-store', async () => (await import('../../ui/src/mining/testing/mocks')).mockHoursStore());
vi.mock('../../ui/src/account', async (orig) => (await import('../../ui/src/mining/testing/mocks')).mockAccount(await orig()));
vi.mock('../../ui/src/base', async (orig) => (await import('../../ui/src/mining/testing/mocks')).mockBase(await orig()));

const HOURS = Number(process.env.SIM_HOURS ?? 24);
const SEED = Number(process.env.SIM_SEED ?? 20261201);
const EPOCH_SECONDS = 330;
const ALLOWANCE = 70;
// An epoch boundary, so that every epoch of the run is whole.
const START = Math.ceil(new Date('2026-12-01T00:00:00Z').getTime() / (EPOCH_SECONDS * 1000)) * EPOCH_SECONDS * 1000;

interface RunSpec {
  name: string;
  faults: FakeNetworkFaults;
  /** One outage of this length per hour, at a random minute; "offline": the browser notices. */
  outage?: { minutes: number; offline: boolean };
  /** Page timers throttled as in a hidden WebKitGTK window; the worker's timers keep their rate. */
  hidden?: boolean;
  /** The engine's waits on page timers instead of the worker (how it would be without the seam). */
  waitsOnPage?: boolean;
}

const RUNS: RunSpec[] = [
  { name: 'fault-free', faults: {} },
  {
    name: 'faults (10% dropped sockets, 5% 429, 5% rejected, 5-min outage/h, browser offline)',
    faults: { dropSocket: 0.1, rateLimit: 0.05, reject: 0.05 },
    outage: { minutes: 5, offline: true },
  },
  {
    name: 'faults, outage behind a live link (browser stays online)',
    faults: { dropSocket: 0.1, rateLimit: 0.05, reject: 0.05 },
    outage: { minutes: 5, offline: false },
  },
  { name: 'hidden window (WebKitGTK throttling), engine waits on the worker', faults: {}, hidden: true },
  { name: 'hidden window (WebKitGTK throttling), engine waits on page timers', faults: {}, hidden: true, waitsOnPage: true },
];

type Timers = Pick<typeof globalThis, 'setTimeout' | 'clearTimeout' | 'setInterval' | 'clearInterval'>;

/**
 * WebKitGTK, measured on this machine with the window hidden: a 1 s page interval fires every 2 s and
 * short page timeouts once per second; modelled as timeouts aligned up to whole seconds and intervals
 * of at least 2 s.
 */
function throttlePageTimers(): () => void {
  const grain = 1000;
  const minInterval = 2000;
  const exact: Timers = {
    setTimeout: globalThis.setTimeout,
    clearTimeout: globalThis.clearTimeout,
    setInterval: globalThis.setInterval,
    clearInterval: globalThis.clearInterval,
  };
  const g = globalThis as unknown as Record<keyof Timers, unknown>;
  g.setTimeout = (fn: () => void, ms = 0) => {
    const due = Math.ceil((Date.now() + Math.max(ms, 1)) / grain) * grain;
    return exact.setTimeout(fn, due - Date.now());
  };
  g.setInterval = (fn: () => void, ms = 0) => exact.setInterval(fn, Math.max(minInterval, Math.ceil(ms / grain) * grain));
  return () => {
    g.setTimeout = exact.setTimeout;
    g.setInterval = exact.setInterval;
  };
}

function exactTimers(): Timers {
  return {
    setTimeout: globalThis.setTimeout,
    clearTimeout: globalThis.clearTimeout,
    setInterval: globalThis.setInterval,
    clearInterval: globalThis.clearInterval,
  };
}

const median = (xs: number[]) => {
  if (xs.length === 0) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const pct = (x: number) => `${(x * 100).toFixed(1)}%`;
const secs = (ms: number) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(1)} s` : '—');

beforeEach(() => {
  vi.useFakeTimers({ now: START, toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
});

async function simulate(spec: RunSpec): Promise<string[]> {
  vi.clearAllTimers();
  vi.setSystemTime(START);
  const random = seededRandom(SEED);
  // The engine's own dice (tap jitter, coordinates, ids) too, so that a run repeats exactly.
  vi.spyOn(Math, 'random').mockImplementation(seededRandom(SEED ^ 0x5eed));
  const exact = exactTimers();
  if (spec.waitsOnPage) {
    vi.doMock('../../ui/src/mining/engine/timing', () => ({
      now: () => Date.now(),
      after: (ms: number, fn: () => void) => {
        const handle = setTimeout(fn, ms);
        return () => clearTimeout(handle);
      },
      sleep: (ms: number) => new Promise((resolve) => setTimeout(resolve, ms)),
      nextTurn: (fn: () => void) => setTimeout(fn, 0),
    }));
  } else {
    vi.doUnmock('../../ui/src/mining/engine/timing');
  }
  const h = await loadEngine({
    network: {
      epochSeconds: EPOCH_SECONDS,
      random,
      faults: spec.faults,
      schedule: (fn, ms) => exact.setTimeout(fn, ms),
      cancel: (handle) => exact.clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
  });
  // The timer worker keeps exact time whatever happens to the page's timers.
  const { setTimerWorkerFactory } = await import('../../ui/src/base/timers/worker-timer');
  const { createTimerTable } = await import('../../ui/src/base/timers/timer-table');
  setTimerWorkerFactory(() => {
    const worker = {
      onmessage: null as ((event: { data: unknown }) => void) | null,
      postMessage: (command: unknown) => handle(command),
    };
    const handle = createTimerTable((tick) => worker.onmessage?.({ data: tick }), {
      setInterval: (fn, ms) => exact.setInterval(fn, ms),
      clearInterval: (id) => exact.clearInterval(id as ReturnType<typeof setInterval>),
    });
    return worker;
  });
  const restoreTimers = spec.hidden ? throttlePageTimers() : () => {};
  let onLine = true;
  vi.spyOn(navigator, 'onLine', 'get').mockImplementation(() => onLine);

  let claimsFailed = 0;
  let claims = 0;
  const getReward = h.adapter.getReward.bind(h.adapter);
  vi.spyOn(h.adapter, 'getReward').mockImplementation(async () => {
    claims += 1;
    try {
      await getReward();
    } catch (err) {
      claimsFailed += 1;
      throw err;
    }
  });

  const restores: number[] = [];
  const outages: Array<[number, number]> = [];
  /** Restores where the epoch still had room: the engine had work to resume at once. */
  const restoresWithWork: number[] = [];
  const wallStart = performance.now();
  h.store.getState().startMining('alice');
  for (let hour = 0; hour < HOURS; hour += 1) {
    const outageAt = spec.outage ? 5 + Math.floor(random() * 45) : -1;
    for (let minute = 0; minute < 60; minute += 1) {
      if (spec.outage && minute === outageAt) {
        h.network.setOutage(true);
        outages.push([Date.now(), Date.now() + spec.outage.minutes * 60_000]);
        if (spec.outage.offline) {
          onLine = false;
          window.dispatchEvent(new Event('offline'));
        }
      }
      if (spec.outage && minute === outageAt + spec.outage.minutes) {
        h.network.setOutage(false);
        restores.push(Date.now());
        if (h.network.tapSum5m() < ALLOWANCE) restoresWithWork.push(Date.now());
        if (spec.outage.offline) {
          onLine = true;
          window.dispatchEvent(new Event('online'));
        }
      }
      await vi.advanceTimersByTimeAsync(60_000);
    }
  }
  const end = Date.now();
  const wall = performance.now() - wallStart;
  restoreTimers();

  const shares: number[] = [];
  const clearShares: number[] = [];
  for (let e = START / 1000; (e + EPOCH_SECONDS) * 1000 <= end; e += EPOCH_SECONDS) {
    const share = (h.network.credited.get(e) ?? 0) / ALLOWANCE;
    shares.push(share);
    // Epochs that an outage touched, or that began within 2 minutes after one, are counted apart.
    const from = e * 1000;
    const to = from + EPOCH_SECONDS * 1000;
    if (!outages.some(([a, b]) => a < to && b + 120_000 > from)) clearShares.push(share);
  }
  const { stats } = h.network;
  const firstAfter = (times: number[], t: number) => (times.find((x) => x >= t) ?? Infinity) - t;
  const toSession = restoresWithWork.map((t) => firstAfter(stats.startedAt, t));
  const toAccepted = restoresWithWork.map((t) => firstAfter(stats.acceptedAt, t));
  const out = [
    `== ${spec.name}: ${HOURS} h simulated in ${(wall / 1000).toFixed(1)} s, seed ${SEED}`,
    `credited taps per epoch (${shares.length} full epochs of ${EPOCH_SECONDS} s, allowance ${ALLOWANCE}): median ${pct(median(shares))}, worst ${pct(Math.min(...shares))}, epochs below 98%: ${shares.filter((s) => s < 0.98).length}`,
    ...(outages.length > 0
      ? [
          `  epochs clear of outages (${clearShares.length}): median ${pct(median(clearShares))}, worst ${pct(Math.min(...clearShares))}, below 98%: ${clearShares.filter((s) => s < 0.98).length}`,
        ]
      : []),
    `sessions: ${stats.sessionsStarted} started, ${stats.accepted} accepted, ${stats.rejected} rejected, ${stats.timedOut} closed unsubmitted by the network`,
    `taps: ${h.sdk.counters.tapsAdded} taken by the SDK, ${h.sdk.counters.tapsRefused} refused (outside a computing session); engine's total ${h.store.getState().totalTaps}`,
    `reward claims: ${claims} made, ${claimsFailed} failed; 429 answers: ${stats.rateLimited}; network errors: ${stats.networkErrors}`,
  ];
  if (restores.length > 0) {
    out.push(
      `network restores: ${restores.length}, ${restoresWithWork.length} with room left in the epoch (the others wait for the reset):`,
      `network restore → next session started: median ${secs(median(toSession))}, worst ${secs(Math.max(...toSession))}`,
      `network restore → next accepted session: median ${secs(median(toAccepted))}, worst ${secs(Math.max(...toAccepted))}`,
    );
  }
  return out;
}

it('mining simulation', async () => {
  const report: string[] = [];
  for (const spec of RUNS) report.push(...(await simulate(spec)));
  process.stdout.write(`\n${report.join('\n')}\n`);
}, 3_600_000);
