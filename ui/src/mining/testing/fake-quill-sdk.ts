// The SDK's Miner, client side, over FakeMinerNetwork: the same local session states, tap timeline,
// self-submission after the session's duration and replaying event socket as the real glue.
import type { MinerSdk } from '../quill-engine';
import type { FakeMinerNetwork, NetEvent, NetSession, SubmittedTap } from './fake-miner-network';

type Callback = (event: unknown) => void;

interface LocalSession {
  state: 'starting' | 'computing' | 'submitting' | 'submitted' | 'ended';
  callback: Callback;
  taps: SubmittedTap[];
  net: NetSession | null;
  timer: ReturnType<typeof setTimeout> | null;
  socket: EventSocket | null;
}

/** One session's event stream; drops and reconnects like the page's reconnecting socket. */
class EventSocket {
  private connected = false;
  private closed = false;
  private lastSeq = 0;
  private timers: Array<{ handle: unknown; page: boolean }> = [];
  private readonly unregister: () => void;
  private readonly offOutage: () => void;

  constructor(
    private readonly network: FakeMinerNetwork,
    private readonly session: NetSession,
    private readonly deliver: (event: NetEvent) => void,
  ) {
    this.unregister = network.registerReconnector(() => this.forceReconnect());
    this.offOutage = network.onOutageChange((down) => {
      if (down && this.connected) this.drop();
    });
    this.later(network.latencyMs, () => this.connect());
    if (network.random() < network.faults.dropSocket) {
      this.later(Math.floor(network.random() * (session.durationMs + 3000)), () => {
        if (this.connected) this.drop();
      });
    }
  }

  /** Network delays run on the network's clock; the reconnect back-off is a page timer. */
  private later(ms: number, fn: () => void, page = false): void {
    const entry = { handle: null as unknown, page };
    const run = () => {
      this.timers = this.timers.filter((t) => t !== entry);
      fn();
    };
    entry.handle = page ? setTimeout(run, ms) : this.network.schedule(run, ms);
    this.timers.push(entry);
  }

  private clearTimers(): void {
    for (const t of this.timers) {
      if (t.page) clearTimeout(t.handle as ReturnType<typeof setTimeout>);
      else this.network.cancel(t.handle);
    }
    this.timers = [];
  }

  private readonly flush = (): void => {
    if (!this.connected) return;
    for (const event of this.session.events) {
      if (this.closed || !this.connected) return;
      if (event.seq <= this.lastSeq) continue;
      this.lastSeq = event.seq;
      this.deliver(event);
      const status = event.data?.status;
      if (event.action === 'status_updated' && (status === 'finished' || status === 'removed')) {
        this.close();
        return;
      }
    }
  };

  private connect(): void {
    if (this.closed || this.connected) return;
    if (this.network.isDown() || this.network.eventsHeld) {
      this.later(this.network.reconnectDelayMs, () => this.connect(), true);
      return;
    }
    this.connected = true;
    this.session.listeners.add(this.flush);
    this.flush();
  }

  private drop(): void {
    this.connected = false;
    this.session.listeners.delete(this.flush);
    this.later(this.network.reconnectDelayMs, () => this.connect(), true);
  }

  private forceReconnect(): void {
    if (this.closed || this.connected) return;
    this.clearTimers();
    this.later(this.network.latencyMs, () => this.connect());
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.connected = false;
    this.session.listeners.delete(this.flush);
    this.clearTimers();
    this.unregister();
    this.offOutage();
  }
}

export interface FakeSdkCounters {
  minersBuilt: number;
  tapsAdded: number;
  tapsRefused: number;
}

export interface FakeQuillSdk extends MinerSdk {
  readonly counters: FakeSdkCounters;
}

export function createFakeQuillSdk(network: FakeMinerNetwork): FakeQuillSdk {
  const counters: FakeSdkCounters = { minersBuilt: 0, tapsAdded: 0, tapsRefused: 0 };

  class FakeMiner {
    private session: LocalSession | null = null;
    private freed = false;

    private constructor(private readonly publicKey: string) {}

    static async new(endpoints: readonly string[], appId: string, address: string, publicKey: string, secretKey: string) {
      if (endpoints.length === 0) throw new TypeError('endpoints must not be empty');
      if (!appId || !address || !publicKey || !secretKey) throw new TypeError('missing miner argument');
      await network.minerNew(publicKey);
      counters.minersBuilt += 1;
      return new FakeMiner(publicKey);
    }

    private alive(): void {
      if (this.freed) throw new Error('Miner was freed');
    }

    can_start(): Promise<boolean> {
      this.alive();
      const s = this.session;
      if (s && (s.state === 'computing' || s.state === 'submitting')) return Promise.resolve(false);
      return network.canStart();
    }

    async start(durationMs: number, callback: Callback): Promise<void> {
      this.alive();
      const busy = this.session;
      if (busy && (busy.state === 'starting' || busy.state === 'computing' || busy.state === 'submitting')) {
        throw new Error('a mining session is already running');
      }
      busy?.socket?.close();
      const session: LocalSession = { state: 'starting', callback, taps: [], net: null, timer: null, socket: null };
      this.session = session;
      let net: NetSession;
      try {
        net = await network.startSession(this.publicKey, durationMs);
      } catch (err) {
        if (this.session === session) this.session = null;
        throw err;
      }
      session.net = net;
      if (this.session !== session || this.freed) return;
      session.state = 'computing';
      session.timer = setTimeout(() => void this.finish(session), durationMs);
      session.socket = new EventSocket(network, net, (event) => this.onEvent(session, event));
    }

    private onEvent(session: LocalSession, event: NetEvent): void {
      const status = event.data?.status;
      if (event.action === 'status_updated' && (status === 'finished' || status === 'removed') && session.state !== 'ended') {
        if (session.timer) clearTimeout(session.timer);
        if (session.state === 'computing') session.state = 'ended';
      }
      deliver(session, event);
    }

    add_tap(x: number, y: number): void {
      this.alive();
      const s = this.session;
      if (!s || s.state !== 'computing' || !s.net) {
        counters.tapsRefused += 1;
        throw new Error('no mining session is computing; taps are not accepted');
      }
      if (s.taps.length >= s.net.maxTaps) {
        counters.tapsRefused += 1;
        throw new Error(`session tap limit reached (${s.net.maxTaps})`);
      }
      const t = Math.min(Math.max(s.net.startedAt, Date.now()), s.net.endsAt);
      s.taps.push({ x, y, t });
      counters.tapsAdded += 1;
    }

    async stop(): Promise<void> {
      this.alive();
      const s = this.session;
      if (!s) return;
      this.session = null;
      if (s.timer) clearTimeout(s.timer);
      const wasComputing = s.state === 'computing';
      s.state = 'ended';
      s.socket?.close();
      if (wasComputing && s.net) await network.submit(s.net.id, s.taps).catch(() => undefined);
    }

    private async finish(session: LocalSession): Promise<void> {
      if (session.state !== 'computing' || !session.net) return;
      session.state = 'submitting';
      try {
        await network.submit(session.net.id, session.taps);
      } catch (err) {
        if (session.state === 'submitting') {
          session.state = 'ended';
          deliver(session, { action: 'submit_session_root', data: null, error: err instanceof Error ? err.message : String(err) });
        }
        return;
      }
      if (session.state === 'submitting') session.state = 'submitted';
    }

    get_reward(): Promise<void> {
      this.alive();
      return network.claimReward();
    }

    async get_miner_data() {
      this.alive();
      const m = await network.minerAccount();
      return {
        tap_sum: m.tapSum,
        tap_sum_5m: m.tapSum5m,
        epoch_start: m.epochStart,
        epoch_5m_start: m.epoch5mStart,
        free() {},
      };
    }

    free(): void {
      if (this.freed) return;
      this.freed = true;
      const s = this.session;
      this.session = null;
      if (s) {
        if (s.timer) clearTimeout(s.timer);
        s.state = 'ended';
        s.socket?.close();
      }
    }
  }

  return { Miner: FakeMiner as unknown as MinerSdk['Miner'], counters };
}

function deliver(session: LocalSession, event: unknown): void {
  try {
    session.callback(event);
  } catch (err) {
    console.error('[fake-sdk] session event callback threw:', err);
  }
}
