// A miner contract and its network, simulated on the page's clock (Date.now and setTimeout, which
// tests and the simulation benchmark replace with fake timers). It follows devnet's contract rules:
// short epochs with a 70-tap allowance, one open session per miner, a cooldown after each result,
// unsubmitted sessions closed by the network, replayable session events, 429s and refusals.

export interface FakeNetworkFaults {
  /** Probability that a session's event socket drops once while the session runs. */
  dropSocket?: number;
  /** Probability that a request is answered with 429. */
  rateLimit?: number;
  /** Probability that a valid session result is rejected. */
  reject?: number;
}

export interface FakeNetworkOptions {
  epochSeconds?: number;
  allowance?: number;
  cooldownMs?: number;
  latencyMs?: number;
  claimSpacingMs?: number;
  /** How long past its duration the network keeps an unsubmitted session open. */
  unsubmittedGraceMs?: number;
  /** Delay of a dropped event socket's reconnection (the reconnecting socket's first back-off). */
  reconnectDelayMs?: number;
  random?: () => number;
  /**
   * Timer for the network's own delays (latency, closing unsubmitted sessions). The page's timers may
   * be throttled in a simulation of a hidden window; the network's are not.
   */
  schedule?: (fn: () => void, ms: number) => unknown;
  cancel?: (handle: unknown) => void;
  faults?: FakeNetworkFaults;
  /** The key registered on the miner; null accepts any key. */
  registeredKey?: string | null;
}

export interface NetEvent {
  seq: number;
  action: string;
  data: Record<string, unknown> | null;
  error: string | null;
}

export interface NetSession {
  id: string;
  publicKey: string;
  startedAt: number;
  endsAt: number;
  durationMs: number;
  maxTaps: number;
  events: NetEvent[];
  listeners: Set<() => void>;
  closed: boolean;
  graceTimer: unknown;
}

export interface SubmittedTap {
  x: number;
  y: number;
  t: number;
}

export interface NetworkStats {
  requests: number;
  rateLimited: number;
  networkErrors: number;
  sessionsStarted: number;
  accepted: number;
  rejected: number;
  overlaps: number;
  timedOut: number;
  claims: number;
  claimsRefused: number;
  /** Wall time of every accepted session result. */
  acceptedAt: number[];
  /** Wall time of every session the network opened. */
  startedAt: number[];
}

export type FakeOperation =
  | 'MinerNew'
  | 'CanStartSession'
  | 'StartSession'
  | 'SubmitSessionRoot'
  | 'ClaimReward'
  | 'MinerAccount';

export const EXIT_KEY_NOT_REGISTERED = 402;
export const EXIT_CLAIM_REFUSED = 52;
export const EXIT_SESSION_RUNNING = 60;

export function refusal(message: string, code: number): Error {
  return Object.assign(new Error(`${message} (exit_code: "${code}")`), { exit_code: code });
}

export function rateLimitError(): Error {
  return Object.assign(new Error('429 Too Many Requests: rate limit exceeded'), { status: 429 });
}

export function networkError(): Error {
  return Object.assign(new Error('network error: no endpoint answered (Failed to fetch)'), { network: true as const });
}

/** Small seeded generator, so that a simulation run can be repeated exactly. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export class FakeMinerNetwork {
  readonly epochSeconds: number;
  readonly allowance: number;
  readonly cooldownMs: number;
  latencyMs: number;
  readonly claimSpacingMs: number;
  readonly unsubmittedGraceMs: number;
  readonly reconnectDelayMs: number;
  readonly random: () => number;
  readonly schedule: (fn: () => void, ms: number) => unknown;
  readonly cancel: (handle: unknown) => void;
  faults: Required<FakeNetworkFaults>;
  registeredKey: string | null;

  /** While set, event sockets do not connect (the session's events wait on the network). */
  eventsHeld = false;
  tapSum = 0n;
  /** Credited taps per short-epoch start (Unix seconds). */
  readonly credited = new Map<number, number>();
  open: NetSession | null = null;
  cooldownUntil = 0;
  lastClaimAt = 0;
  private outage = false;
  private sessionSeq = 0;
  private readonly scripted = new Map<FakeOperation, Error[]>();
  private readonly reconnectors = new Set<() => void>();
  private readonly outageListeners = new Set<(down: boolean) => void>();

  readonly stats: NetworkStats = {
    requests: 0,
    rateLimited: 0,
    networkErrors: 0,
    sessionsStarted: 0,
    accepted: 0,
    rejected: 0,
    overlaps: 0,
    timedOut: 0,
    claims: 0,
    claimsRefused: 0,
    acceptedAt: [],
    startedAt: [],
  };

  constructor(options: FakeNetworkOptions = {}) {
    this.epochSeconds = options.epochSeconds ?? 330;
    this.allowance = options.allowance ?? 70;
    this.cooldownMs = options.cooldownMs ?? 2000;
    this.latencyMs = options.latencyMs ?? 40;
    this.claimSpacingMs = options.claimSpacingMs ?? 1000;
    this.unsubmittedGraceMs = options.unsubmittedGraceMs ?? 30_000;
    this.reconnectDelayMs = options.reconnectDelayMs ?? 1200;
    this.random = options.random ?? Math.random;
    this.schedule = options.schedule ?? ((fn, ms) => setTimeout(fn, ms));
    this.cancel = options.cancel ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>));
    this.faults = { dropSocket: 0, rateLimit: 0, reject: 0, ...options.faults };
    this.registeredKey = options.registeredKey ?? null;
  }

  // ---- clock and counters -------------------------------------------------------------------

  epochStartOf(ms: number): number {
    const sec = Math.floor(ms / 1000);
    return sec - (sec % this.epochSeconds);
  }

  tapSum5m(ms = Date.now()): number {
    return this.credited.get(this.epochStartOf(ms)) ?? 0;
  }

  // ---- fault control --------------------------------------------------------------------------

  isDown(): boolean {
    return this.outage;
  }

  setOutage(down: boolean): void {
    if (this.outage === down) return;
    this.outage = down;
    for (const listener of [...this.outageListeners]) listener(down);
  }

  onOutageChange(listener: (down: boolean) => void): () => void {
    this.outageListeners.add(listener);
    return () => this.outageListeners.delete(listener);
  }

  /** The next `times` calls of `op` fail with `error` (after the network's latency). */
  failNext(op: FakeOperation, error: Error, times = 1): void {
    const list = this.scripted.get(op) ?? [];
    for (let i = 0; i < times; i += 1) list.push(error);
    this.scripted.set(op, list);
  }

  /** Event sockets register here, so that a forced reconnection reaches every dropped one. */
  registerReconnector(fn: () => void): () => void {
    this.reconnectors.add(fn);
    return () => this.reconnectors.delete(fn);
  }

  forceReconnectAll(): void {
    for (const fn of [...this.reconnectors]) fn();
  }

  /** Another device starts a session of the same miner: the open one is pushed out as corrupted. */
  overlapOpenSession(): void {
    if (this.open) this.markCorrupted(this.open);
  }

  // ---- requests -------------------------------------------------------------------------------

  private async request<T>(op: FakeOperation, answer: () => T): Promise<T> {
    this.stats.requests += 1;
    await new Promise<void>((resolve) => this.schedule(resolve, this.latencyMs));
    if (this.outage) {
      this.stats.networkErrors += 1;
      throw networkError();
    }
    const scripted = this.scripted.get(op);
    if (scripted && scripted.length > 0) throw scripted.shift() as Error;
    if (this.random() < this.faults.rateLimit) {
      this.stats.rateLimited += 1;
      throw rateLimitError();
    }
    return answer();
  }

  minerNew(publicKey: string): Promise<void> {
    return this.request('MinerNew', () => {
      if (this.registeredKey !== null && publicKey !== this.registeredKey) {
        throw refusal('mining key is not registered on the miner for this app', EXIT_KEY_NOT_REGISTERED);
      }
    });
  }

  canStart(): Promise<boolean> {
    return this.request('CanStartSession', () => this.open === null && Date.now() >= this.cooldownUntil);
  }

  startSession(publicKey: string, durationMs: number): Promise<NetSession> {
    return this.request('StartSession', () => {
      if (this.registeredKey !== null && publicKey !== this.registeredKey) {
        throw refusal('mining key is not registered', EXIT_KEY_NOT_REGISTERED);
      }
      if (this.open) {
        this.markCorrupted(this.open);
        throw refusal('a session is already running for this miner', EXIT_SESSION_RUNNING);
      }
      const startedAt = Date.now();
      this.sessionSeq += 1;
      const session: NetSession = {
        id: `s${this.sessionSeq}`,
        publicKey,
        startedAt,
        endsAt: startedAt + durationMs,
        durationMs,
        maxTaps: Math.floor(durationMs / 100),
        events: [],
        listeners: new Set(),
        closed: false,
        graceTimer: null,
      };
      session.graceTimer = this.schedule(() => {
        if (session.closed) return;
        this.stats.timedOut += 1;
        this.publish(session, 'status_updated', { status: 'removed' });
        this.close(session);
      }, durationMs + this.unsubmittedGraceMs);
      this.open = session;
      this.stats.sessionsStarted += 1;
      this.stats.startedAt.push(startedAt);
      this.publish(session, 'status_updated', { status: 'computing' });
      return session;
    });
  }

  submit(sessionId: string, taps: readonly SubmittedTap[]): Promise<{ accepted: boolean; credited: number }> {
    return this.request('SubmitSessionRoot', () => {
      const session = this.open;
      if (!session || session.id !== sessionId || session.closed) throw new Error(`unknown session ${sessionId}`);
      this.publish(session, 'status_updated', { status: 'submitting' });
      const valid = taps.length <= session.maxTaps && taps.every((t) => t.t >= session.startedAt && t.t <= session.endsAt + 2000);
      const now = Date.now();
      let result: { accepted: boolean; credited: number };
      if (!valid || this.random() < this.faults.reject) {
        this.stats.rejected += 1;
        const reason = valid ? 'session result refused' : 'invalid taps';
        this.publish(session, 'session_rejected', { reason }, reason);
        result = { accepted: false, credited: 0 };
      } else {
        const epoch = this.epochStartOf(now);
        const before = this.credited.get(epoch) ?? 0;
        const credited = Math.max(0, Math.min(taps.length, this.allowance - before));
        this.credited.set(epoch, before + credited);
        this.tapSum += BigInt(credited);
        this.stats.accepted += 1;
        this.stats.acceptedAt.push(now);
        this.publish(session, 'session_accepted', { credited, tap_sum_5m: String(before + credited) });
        result = { accepted: true, credited };
      }
      this.publish(session, 'status_updated', { status: 'finished' });
      this.close(session);
      this.cooldownUntil = now + this.cooldownMs;
      return result;
    });
  }

  claimReward(): Promise<void> {
    return this.request('ClaimReward', () => {
      const now = Date.now();
      if (this.lastClaimAt > 0 && now - this.lastClaimAt < this.claimSpacingMs) {
        this.stats.claimsRefused += 1;
        throw refusal('reward claim refused: claims too frequent', EXIT_CLAIM_REFUSED);
      }
      this.lastClaimAt = now;
      this.stats.claims += 1;
    });
  }

  minerAccount(): Promise<{ tapSum: bigint; tapSum5m: bigint; epochStart: bigint; epoch5mStart: bigint }> {
    return this.request('MinerAccount', () => {
      const now = Date.now();
      // Like the network: epochStart and epoch5mStart are both the current mining epoch.
      return {
        tapSum: this.tapSum,
        tapSum5m: BigInt(this.tapSum5m(now)),
        epochStart: BigInt(this.epochStartOf(now)),
        epoch5mStart: BigInt(this.epochStartOf(now)),
      };
    });
  }

  // ---- sessions -------------------------------------------------------------------------------

  private publish(session: NetSession, action: string, data: Record<string, unknown>, error: string | null = null): void {
    session.events.push({ seq: session.events.length + 1, action, data, error });
    for (const listener of [...session.listeners]) listener();
  }

  private close(session: NetSession): void {
    session.closed = true;
    if (session.graceTimer !== null) this.cancel(session.graceTimer);
    session.graceTimer = null;
    if (this.open === session) this.open = null;
  }

  private markCorrupted(session: NetSession): void {
    this.stats.overlaps += 1;
    this.publish(session, 'status_updated', { status: 'removed', miner_state_corrupted: true }, 'miner state corrupted: another session of this miner started');
    this.close(session);
  }
}
