import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { MinerEvent } from '../../quill-sdk/quill_sdk';
import { MINER_NOT_INITIALIZED, QuillEngine, type MinerSdk } from './quill-engine';

interface FakeMiner {
  args: unknown[];
  freed: number;
  canStart: boolean | Error;
  data: { tap_sum: bigint; tap_sum_5m: bigint; epoch_start: bigint; epoch_5m_start: bigint; freed: number };
}

/** A miner double: records what the adapter built and freed. */
function fakeSdk(opts: { failNew?: Error; delayNew?: Promise<void> | (() => Promise<void>) } = {}) {
  const built: FakeMiner[] = [];
  const records: FakeMiner['data'][] = [];
  const Miner = {
    new: vi.fn(async (...args: unknown[]) => {
      if (opts.delayNew) await (typeof opts.delayNew === 'function' ? opts.delayNew() : opts.delayNew);
      if (opts.failNew) throw opts.failNew;
      const state: FakeMiner = {
        args,
        freed: 0,
        canStart: true,
        data: { tap_sum: 0n, tap_sum_5m: 0n, epoch_start: 0n, epoch_5m_start: 0n, freed: 0 },
      };
      built.push(state);
      return {
        free: () => {
          state.freed += 1;
        },
        can_start: async () => {
          if (state.canStart instanceof Error) throw state.canStart;
          return state.canStart;
        },
        start: async () => {},
        stop: async () => {},
        add_tap: () => {},
        get_reward: async () => {},
        get_miner_data: async () => {
          const record = {
            ...state.data,
            free() {
              record.freed += 1;
              // A freed record answers nothing any more, as the SDK's do.
              Object.defineProperty(record, 'tap_sum', { get: () => { throw new Error('use after free'); } });
            },
          };
          records.push(record);
          return record;
        },
      };
    }),
  };
  return { sdk: { Miner } as unknown as MinerSdk, built, records, Miner };
}

const groups = () => ({ bm: ['https://bm-a', 'https://bm-b'], ip: ['https://ip-1'], sdkOnly: ['https://sdk-1'] });
const ADDR = `0:${'a'.repeat(64)}`;

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('QuillEngine', () => {
  it('shares one initialisation between overlapping init calls', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { sdk, Miner } = fakeSdk({ delayNew: gate });
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    const first = engine.init(ADDR, 'pub', 'sec');
    const second = engine.init('0:other', 'pub2', 'sec2');
    expect(second).toBe(first);
    release();
    await Promise.all([first, second]);
    expect(Miner.new).toHaveBeenCalledTimes(1);
    expect(Miner.new.mock.calls[0]).toEqual([
      ['https://bm-a', 'https://bm-b', 'https://ip-1', 'https://sdk-1'],
      '0x0000000000000000000000000000000000000000000000000000000000000007',
      ADDR,
      'pub',
      'sec',
    ]);
    expect(engine.isInitialized).toBe(true);
  });

  it('passes a failed init to every waiting caller and allows a fresh one after', async () => {
    const { sdk } = fakeSdk({ failNew: new Error('exit_code: "402"') });
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    const a = engine.init(ADDR, 'pub', 'sec');
    const b = engine.init(ADDR, 'pub', 'sec');
    await expect(a).rejects.toThrow('402');
    await expect(b).rejects.toThrow('402');
    await expect(engine.init('', 'pub', 'sec')).rejects.toThrow('Miner init: address is empty/undefined');
  });

  it.each([
    ['', 'p', 's', 'Miner init: address is empty/undefined'],
    [ADDR, '', 's', 'Miner init: publicKey is empty/undefined'],
    [ADDR, 'p', '', 'Miner init: secretKey is empty/undefined'],
  ])('rejects empty credentials (%#)', async (a, p, s, message) => {
    const { sdk, Miner } = fakeSdk();
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    await expect(engine.init(a, p, s)).rejects.toThrow(message);
    expect(Miner.new).not.toHaveBeenCalled();
  });

  it('refuses miner operations before init', async () => {
    const engine = new QuillEngine({ loadSdk: async () => fakeSdk().sdk, endpointGroups: groups });
    expect(await engine.canStart()).toBe(false);
    await expect(engine.getReward()).rejects.toThrow(MINER_NOT_INITIALIZED);
    await expect(engine.getMinerData()).rejects.toThrow(MINER_NOT_INITIALIZED);
    await expect(engine.start(() => {})).rejects.toThrow(MINER_NOT_INITIALIZED);
    await expect(engine.stop()).rejects.toThrow(MINER_NOT_INITIALIZED);
    expect(() => engine.addTap(1, 2)).toThrow(MINER_NOT_INITIALIZED);
  });

  it('copies counters beyond 2^53 exactly and frees the SDK record before returning', async () => {
    const { sdk, built, records } = fakeSdk();
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups, now: () => 1234 });
    await engine.init(ADDR, 'pub', 'sec');
    const big = 18446744073709551615n; // 2^64 - 1
    built[0].data = { tap_sum: big, tap_sum_5m: 9007199254740993n, epoch_start: 1734260000n, epoch_5m_start: 1734260330n, freed: 0 };
    const data = await engine.getMinerData();
    expect(data).toEqual({ tapSum: big, tapSum5m: 9007199254740993n, epochStart: 1734260000n, epoch5mStart: 1734260330n, fetchedAt: 1234 });
    expect(data.tapSum - 1n).toBe(18446744073709551614n);
    expect(records[0].freed).toBe(1);
  });

  it('reinit rotates the constant list the same way every time and frees the old miner', async () => {
    const { sdk, built, Miner } = fakeSdk();
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    await engine.init(ADDR, 'pub', 'sec');
    expect(await engine.reinit(ADDR, 'pub', 'sec')).toBe(true);
    expect(await engine.reinit(ADDR, 'pub', 'sec')).toBe(true);
    const rotated = ['https://bm-b', 'https://ip-1', 'https://sdk-1', 'https://bm-a'];
    expect(Miner.new.mock.calls[1][0]).toEqual(rotated);
    expect(Miner.new.mock.calls[2][0]).toEqual(rotated);
    expect(built[0].freed).toBe(1);
    expect(built[1].freed).toBe(1);
    expect(engine.status).toBe('idle');
  });

  it.each([
    ['init finishes last', [1, 0]],
    ['reinit finishes last', [0, 1]],
  ])('frees the replaced miner when init and reinit overlap (%s)', async (_, order) => {
    const gates = [0, 1].map(() => {
      let open!: () => void;
      return { wait: new Promise<void>((r) => (open = r)), open: () => open() };
    });
    let call = 0;
    const { sdk, built } = fakeSdk({ delayNew: () => gates[call++].wait });
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    const init = engine.init(ADDR, 'pub', 'sec');
    await vi.waitFor(() => expect(call).toBe(1));
    const reinit = engine.reinit(ADDR, 'pub', 'sec');
    await vi.waitFor(() => expect(call).toBe(2));
    for (const i of order) {
      gates[i].open();
      await vi.waitFor(() => expect(built).toHaveLength(order.indexOf(i) + 1));
    }
    await Promise.all([init, reinit]);
    expect(built.map((m) => m.freed)).toEqual([1, 0]);
    engine.destroy();
    expect(built.map((m) => m.freed)).toEqual([1, 1]);
  });

  it('reinit that fails frees a miner an overlapping init built meanwhile', async () => {
    let call = 0;
    let openInit!: () => void;
    const initGate = new Promise<void>((r) => (openInit = r));
    const { sdk, built } = fakeSdk();
    const failing = {
      Miner: {
        new: async (...args: unknown[]) => {
          call += 1;
          if (call === 1) {
            await initGate;
            return sdk.Miner.new(...(args as Parameters<MinerSdk['Miner']['new']>));
          }
          await new Promise((r) => setTimeout(r, 0));
          throw new Error('no endpoint');
        },
      },
    } as unknown as MinerSdk;
    const engine = new QuillEngine({ loadSdk: async () => failing, endpointGroups: groups });
    const init = engine.init(ADDR, 'pub', 'sec');
    await vi.waitFor(() => expect(call).toBe(1));
    const reinit = engine.reinit(ADDR, 'pub', 'sec');
    openInit();
    await init;
    expect(await reinit).toBe(false);
    expect(engine.isInitialized).toBe(false);
    expect(built.map((m) => m.freed)).toEqual([1]);
  });

  it('reinit reports failure by its result and leaves no miner', async () => {
    const engine = new QuillEngine({ loadSdk: async () => fakeSdk({ failNew: new Error('no endpoint') }).sdk, endpointGroups: groups });
    expect(await engine.reinit(ADDR, 'pub', 'sec')).toBe(false);
    expect(engine.isInitialized).toBe(false);
  });

  it('keeps a single-entry list unrotated', async () => {
    const { sdk, Miner } = fakeSdk();
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: () => ({ bm: ['https://only'], ip: [], sdkOnly: [] }) });
    await engine.reinit(ADDR, 'pub', 'sec');
    expect(Miner.new.mock.calls[0][0]).toEqual(['https://only']);
  });

  it('marks start and stop failures as "error" and rethrows', async () => {
    const { sdk } = fakeSdk();
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    await engine.init(ADDR, 'pub', 'sec');
    const miner = engine.miner as unknown as { start: () => Promise<void>; stop: () => Promise<void> };
    await engine.start(() => {});
    expect(engine.status).toBe('mining');
    miner.stop = async () => {
      throw new Error('socket gone');
    };
    await expect(engine.stop()).rejects.toThrow('socket gone');
    expect(engine.status).toBe('error');
    miner.start = async () => {
      throw new Error('exit_code: "60"');
    };
    await expect(engine.start(() => {})).rejects.toThrow('60');
    expect(engine.status).toBe('error');
  });

  it('hands the network\'s events on as they come, failures with their reason in `error`', async () => {
    // devnet's wording (devnet/PROTOCOL.md); typed as the declarations promise them
    const events: MinerEvent[] = [
      { seq: 1, action: 'status_updated', data: { status: 'removed', miner_state_corrupted: true }, error: 'miner state corrupted: overlap' },
      { seq: 2, action: 'session_rejected', data: { reason: 'invalid taps' }, error: 'invalid taps' },
      { action: 'subscription_error', data: null, error: 'session event socket closed (code 1006)' },
    ];
    const { sdk } = fakeSdk();
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    await engine.init(ADDR, 'pub', 'sec');
    (engine.miner as unknown as { start: (ms: number, cb: (e: MinerEvent) => void) => Promise<void> }).start = async (_ms, cb) => {
      for (const event of events) cb(event);
    };
    const seen: MinerEvent[] = [];
    await engine.start((event) => seen.push(event));
    expect(seen).toEqual(events);
  });

  it('answers false from canStart when the SDK throws', async () => {
    const { sdk, built } = fakeSdk();
    const engine = new QuillEngine({ loadSdk: async () => sdk, endpointGroups: groups });
    await engine.init(ADDR, 'pub', 'sec');
    built[0].canStart = new Error('boom');
    expect(await engine.canStart()).toBe(false);
  });
});
