// Module replacements for engine tests and the simulation benchmark, used from vi.mock factories:
//   vi.mock('../quill-engine', async (orig) => (await import('../testing/mocks')).mockQuillEngine(await orig()));
import { vi } from 'vitest';
import { create } from 'zustand';
import { activeFake } from './active-fake';

type QuillEngineModule = typeof import('../quill-engine');
type AccountModule = typeof import('../../account');
type BaseModule = typeof import('../../base');

/**
 * The real adapter over the simulated SDK. The service forwards to the current test's adapter, so a
 * kept mock never carries a miner or an initialisation in flight into the next test.
 */
export function mockQuillEngine(actual: QuillEngineModule): QuillEngineModule {
  const quillEngineService = new Proxy({} as InstanceType<QuillEngineModule['QuillEngine']>, {
    get(_target, prop) {
      const adapter = activeFake().adapter;
      const value: unknown = Reflect.get(adapter, prop, adapter);
      return typeof value === 'function' ? (value as (...args: unknown[]) => unknown).bind(adapter) : value;
    },
  });
  return { ...actual, quillEngineService };
}

/** Socket reconnection forced on the simulated network. */
export function mockAccount(actual: AccountModule): AccountModule {
  return {
    ...actual,
    forceReconnectAllWs: vi.fn(() => activeFake().network.forceReconnectAll()),
  };
}

/** Analytics recorded on a spy. */
export function mockBase(actual: BaseModule): BaseModule {
  return { ...actual, trackEvent: vi.fn() };
}

export interface FakeHoursState {
  earnedToday: number;
  allowed: boolean;
  canMine: () => boolean;
  onMiningStart: (wallet: string, minerAddress: string) => Promise<boolean>;
  onMiningStop: (wallet: string, minerAddress: string) => Promise<void>;
}

/** Hours that never run out unless a test says so; the calls are spies. */
export function mockHoursStore() {
  const useHoursStore = create<FakeHoursState>()((_set, get) => ({
    earnedToday: 1.25,
    allowed: true,
    canMine: vi.fn(() => get().allowed),
    onMiningStart: vi.fn(() => Promise.resolve(true)),
    onMiningStop: vi.fn(() => Promise.resolve()),
  }));
  return { useHoursStore, HOURS_DEPLETED_EVENT: 'hours:depleted' };
}
