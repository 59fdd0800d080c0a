import { afterEach, beforeEach, vi } from 'vitest';
import type { AuthUser } from '../../account';
import { FakeMinerNetwork, type FakeNetworkOptions } from './fake-miner-network';
import { createFakeQuillSdk } from './fake-quill-sdk';
import { setActiveFake } from './active-fake';
import type { FakeHoursState } from './mocks';

export const TEST_WALLET = 'alice';
export const TEST_PUBLIC_KEY = 'ab'.repeat(32);

export function testUser(overrides: Partial<AuthUser> = {}): AuthUser {
  return {
    walletName: TEST_WALLET,
    minerAddress: `0:${'a1'.repeat(32)}`,
    miningKeys: { public: TEST_PUBLIC_KEY, secret: 'cd'.repeat(32), deep_link: 'https://link.example/keys' },
    isAuthorized: true,
    activatedAt: 1,
    ...overrides,
  };
}

export interface EngineHarnessOptions {
  network?: FakeNetworkOptions;
  user?: AuthUser | null;
}

// An earlier test's engine stays in memory with its window and document listeners; they are removed
// before the next engine loads, so that only one engine hears "hours:depleted", "online" and the rest.
const added: Array<{ target: EventTarget; type: string; listener: EventListenerOrEventListenerObject }> = [];
const originalAdd = new Map<EventTarget, EventTarget['addEventListener']>();

function recordListeners(): void {
  for (const target of [window, document] as EventTarget[]) {
    if (!originalAdd.has(target)) originalAdd.set(target, target.addEventListener.bind(target));
    const original = originalAdd.get(target) as EventTarget['addEventListener'];
    vi.spyOn(target, 'addEventListener').mockImplementation(
      (type: string, listener: EventListenerOrEventListenerObject | null, opts?: boolean | AddEventListenerOptions) => {
        if (listener) added.push({ target, type, listener });
        original(type, listener, opts);
      },
    );
  }
}

function removeEarlierListeners(): void {
  for (const { target, type, listener } of added.splice(0)) target.removeEventListener(type, listener);
}

/**
 * A fresh engine, as after a page load: the module registry is reset and the engine is imported
 * again over a new simulated network. The calling file must mock '../quill-engine', '../hours-store'
 * and '../../account' with ./mocks (vi.mock is hoisted per file).
 */
export async function loadEngine(options: EngineHarnessOptions = {}) {
  vi.resetModules();
  localStorage.clear();
  removeEarlierListeners();
  const network = new FakeMinerNetwork(options.network);
  const sdk = createFakeQuillSdk(network);
  const { QuillEngine } = await import('../quill-engine');
  const adapter = new QuillEngine({ loadSdk: () => Promise.resolve(sdk) });
  setActiveFake({ network, sdk, adapter });
  recordListeners();

  const engine = await import('../engine');
  // The store's operations load the engine on first use; tests drive it from the start.
  await import('../engine/operations');
  const sessionEngine = await import('../engine/session-engine');
  const pacing = await import('../engine/pacing');
  const rewards = await import('../engine/reward-recovery');
  const { ws } = await import('../engine/working-state');
  const account = await import('../../account');
  const base = await import('../../base');
  const hoursModule = await import('../hours-store');
  const { useToastStore } = await import('../../base/toasts');
  const { useTapSettingsStore } = await import('../panel/tap-settings-store');

  account.useAuthStore.setState({ user: options.user === undefined ? testUser() : options.user });
  const hours = hoursModule.useHoursStore as unknown as {
    getState(): FakeHoursState;
    setState(patch: Partial<FakeHoursState>): void;
  };

  // Mocked modules survive the registry reset: bring them back to their first state.
  vi.mocked(base.trackEvent).mockClear();
  vi.mocked(account.forceReconnectAllWs).mockClear();
  hours.setState({ allowed: true, earnedToday: 1.25 });
  const h = hours.getState();
  for (const fn of [h.canMine, h.onMiningStart, h.onMiningStop]) vi.mocked(fn).mockClear();

  return {
    network,
    sdk,
    engine,
    sessionEngine,
    pacing,
    rewards,
    ws,
    adapter,
    store: engine.useMiningStore,
    auth: account.useAuthStore,
    trackEvent: vi.mocked(base.trackEvent),
    forceReconnectAllWs: vi.mocked(account.forceReconnectAllWs),
    hours,
    toasts: () => useToastStore.getState().toasts.map((t) => `${t.type}: ${t.message}`),
    tapSettings: useTapSettingsStore,
  };
}

export type EngineHarness = Awaited<ReturnType<typeof loadEngine>>;

/** 2026-12-01T00:00:00Z: the engine tests' clock starts here, at the start of a 300 s short epoch. */
export const ENGINE_T0 = new Date('2026-12-01T00:00:00Z').getTime();

/**
 * For every test of the calling file: fake timers and Date from ENGINE_T0 (setImmediate stays real,
 * since fake-indexeddb schedules with it) and the engine's console lines. `lines` is the same array
 * throughout, emptied before each test.
 */
export function setUpEngineClock() {
  const lines: string[] = [];
  beforeEach(() => {
    vi.useFakeTimers({ now: ENGINE_T0, toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    lines.length = 0;
    captureConsole(lines);
  });
  afterEach(() => {
    vi.clearAllTimers();
    vi.useRealTimers();
  });
  return { lines, logged: (text: string) => lines.some((l) => l.includes(text)) };
}

export const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

/** Silences the engine's console and keeps its lines (arguments joined by blanks) for assertions. */
function captureConsole(lines: string[]): string[] {
  const keep = (...args: unknown[]) => {
    lines.push(args.map((a) => (typeof a === 'string' ? a : a instanceof Error ? a.message : safeJson(a))).join(' '));
  };
  for (const level of ['log', 'info', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(keep);
  return lines;
}

function safeJson(value: unknown): string {
  try {
    return JSON.stringify(value, (_k, v: unknown) => (typeof v === 'bigint' ? String(v) : v)) ?? String(value);
  } catch {
    return String(value);
  }
}
