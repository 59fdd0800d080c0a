import type { Miner, MinerEvent, QuillSdkBindings } from '../../quill-sdk/quill_sdk';
import { loadQuillSdk } from '../account';
import { APP_ID, BLOCK_MANAGER_ENDPOINTS, BM_IP_ENDPOINTS, SDK_ONLY_ENDPOINTS } from '../base';

import { MINING_SESSION_MS } from './session-length';

export { MINING_SESSION_MS };

export type QuillEngineStatus = 'idle' | 'starting' | 'mining' | 'stopping' | 'stopped' | 'error';

/** The miner's counters; exact unsigned 64-bit values, compared and subtracted as bigint only. */
export interface ChainData {
  tapSum: bigint;
  tapSum5m: bigint;
  epochStart: bigint;
  epoch5mStart: bigint;
  /** Local clock, ms since 1970, when the record was read. */
  fetchedAt: number;
}

export type MinerEventHandler = (event: MinerEvent) => void;

/** The SDK members the adapter uses; tests hand in a double. */
export type MinerSdk = Pick<QuillSdkBindings, 'Miner'>;

export interface QuillEngineDeps {
  loadSdk: () => Promise<MinerSdk>;
  now: () => number;
  /** The constant endpoint groups, in the order the miner tries them. */
  endpointGroups: () => { bm: readonly string[]; ip: readonly string[]; sdkOnly: readonly string[] };
}

export const MINER_NOT_INITIALIZED = 'Miner not initialized. Call init() first.';

const defaultDeps: QuillEngineDeps = {
  loadSdk: async () => (await loadQuillSdk()) as unknown as MinerSdk,
  now: () => Date.now(),
  endpointGroups: () => ({ bm: BLOCK_MANAGER_ENDPOINTS, ip: BM_IP_ENDPOINTS, sdkOnly: SDK_ONLY_ENDPOINTS }),
};

function freeQuietly(obj: { free(): void } | null | undefined): void {
  try {
    obj?.free();
  } catch {
    // a failing free() leaves nothing for us to do
  }
}

/** Exact conversion: the SDK hands out bigint, but a number or decimal text must not lose digits either. */
function toU64(value: unknown): bigint {
  if (typeof value === 'bigint') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return BigInt(Math.trunc(value));
  if (typeof value === 'string' && /^\d+$/.test(value.trim())) return BigInt(value.trim());
  return 0n;
}

/** Owns the one SDK miner of the signed-in wallet; the only code that calls it. */
export class QuillEngine {
  miner: Miner | null = null;
  private _status: QuillEngineStatus = 'idle';
  private _initPromise: Promise<void> | null = null;
  private readonly deps: QuillEngineDeps;

  constructor(deps: Partial<QuillEngineDeps> = {}) {
    this.deps = { ...defaultDeps, ...deps };
  }

  get status(): QuillEngineStatus {
    return this._status;
  }

  get isInitialized(): boolean {
    return this.miner !== null;
  }

  private endpoints(): { list: string[]; bm: number; ip: number; sdkOnly: number } {
    const g = this.deps.endpointGroups();
    return { list: [...g.bm, ...g.ip, ...g.sdkOnly], bm: g.bm.length, ip: g.ip.length, sdkOnly: g.sdkOnly.length };
  }

  private requireMiner(): Miner {
    if (!this.miner) throw new Error(MINER_NOT_INITIALIZED);
    return this.miner;
  }

  init(address: string, publicKey: string, secretKey: string): Promise<void> {
    if (this._initPromise) {
      console.log('[QuillEngine] init already in progress, waiting for existing promise...');
      return this._initPromise;
    }
    const run = this.doInit(address, publicKey, secretKey);
    this._initPromise = run;
    const clear = () => {
      if (this._initPromise === run) this._initPromise = null;
    };
    run.then(clear, clear);
    return run;
  }

  private async doInit(address: string, publicKey: string, secretKey: string): Promise<void> {
    if (!address) throw new Error('Miner init: address is empty/undefined');
    if (!publicKey) throw new Error('Miner init: publicKey is empty/undefined');
    if (!secretKey) throw new Error('Miner init: secretKey is empty/undefined');
    if (this.miner) {
      freeQuietly(this.miner);
      this.miner = null;
    }
    const sdk = await this.deps.loadSdk();
    const { list, bm, ip, sdkOnly } = this.endpoints();
    console.log(`[QuillEngine] init with endpoints: (${list.length})`, list, { BM: bm, IP: ip, SDK_ONLY: sdkOnly });
    this.adopt(await sdk.Miner.new(list, APP_ID, address, publicKey, secretKey));
    this._status = 'idle';
  }

  /**
   * An init and a reinit may overlap; the miner built last wins, and the one it replaces is freed
   * (it holds WASM memory and a copy of the secret seed).
   */
  private adopt(miner: Miner): void {
    if (this.miner !== miner) freeQuietly(this.miner);
    this.miner = miner;
  }

  async reinit(address: string, publicKey: string, secretKey: string): Promise<boolean> {
    this.destroy();
    try {
      const list = this.endpoints().list;
      // Always from the constant list, so every re-initialisation tries the same order.
      if (list.length > 1) list.push(list.shift() as string);
      console.log('[QuillEngine] reinit with rotated endpoints:', list.slice(0, 3), `(${list.length} total)`);
      const sdk = await this.deps.loadSdk();
      this.adopt(await sdk.Miner.new(list, APP_ID, address, publicKey, secretKey));
      this._status = 'idle';
      console.log('[QuillEngine] reinit success, can_start()=', await this.canStart());
      return true;
    } catch (err) {
      console.error('[QuillEngine] reinit failed:', err);
      // An init that finished meanwhile may have left a miner here: free it, not just drop it.
      this.destroy();
      return false;
    }
  }

  async canStart(): Promise<boolean> {
    if (!this.miner) return false;
    try {
      return (await this.miner.can_start()) === true;
    } catch {
      return false;
    }
  }

  async start(onEvent: MinerEventHandler, durationMs: number = MINING_SESSION_MS): Promise<void> {
    const miner = this.requireMiner();
    this._status = 'starting';
    try {
      await miner.start(durationMs, (event) => onEvent(event));
      this._status = 'mining';
    } catch (err) {
      this._status = 'error';
      throw err;
    }
  }

  addTap(x: number, y: number): void {
    this.requireMiner().add_tap(x, y);
  }

  async stop(): Promise<void> {
    const miner = this.requireMiner();
    this._status = 'stopping';
    try {
      await miner.stop();
      this._status = 'stopped';
    } catch (err) {
      this._status = 'error';
      throw err;
    }
  }

  async getReward(): Promise<void> {
    await this.requireMiner().get_reward();
  }

  async getMinerData(): Promise<ChainData> {
    const record = await this.requireMiner().get_miner_data();
    try {
      const raw = {
        tap_sum: record.tap_sum,
        tap_sum_5m: record.tap_sum_5m,
        epoch_start: record.epoch_start,
        epoch_5m_start: record.epoch_5m_start,
      };
      console.log('[QuillEngine] get_miner_data() RAW:', {
        tap_sum: String(raw.tap_sum),
        tap_sum_5m: String(raw.tap_sum_5m),
        epoch_start: String(raw.epoch_start),
        epoch_5m_start: String(raw.epoch_5m_start),
      });
      return {
        tapSum: toU64(raw.tap_sum),
        tapSum5m: toU64(raw.tap_sum_5m),
        epochStart: toU64(raw.epoch_start),
        epoch5mStart: toU64(raw.epoch_5m_start),
        fetchedAt: this.deps.now(),
      };
    } finally {
      freeQuietly(record);
    }
  }

  destroy(): void {
    freeQuietly(this.miner);
    this.miner = null;
    this._status = 'idle';
  }
}

export const quillEngineService = new QuillEngine();
