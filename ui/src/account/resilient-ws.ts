type SocketData = Parameters<WebSocket["send"]>[0];
type PlatformSocket = WebSocket;
type PlatformSocketCtor = new (url: string, protocols?: string | string[]) => PlatformSocket;

const BASE_DELAY_MS = 1000;
const MAX_DELAY_MS = 15000;
const MAX_ATTEMPTS = 10;
const JITTER_MS = 500;

// Captured before installation replaces the global; every inner connection uses it.
let platformSocket: PlatformSocketCtor | undefined =
  typeof WebSocket === 'undefined' ? undefined : (WebSocket as unknown as PlatformSocketCtor);
let random: () => number = Math.random;
let totalReconnects = 0;
let installed = false;
const tracked = new Set<ResilientWS>();

/** devnet runs without TLS on loopback; everything else must be upgraded. */
function isLoopbackWsAddress(url: string): boolean {
  const m = /^ws:\/\/(?:[^@/?#]*@)?(\[[^\]]*\]|[^/:?#]*)/i.exec(url);
  if (!m) return false;
  const host = m[1].toLowerCase();
  return host === 'localhost' || host === '[::1]' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}

export function normalizeWsUrl(input: string): string {
  let url = input;
  const withoutPort = url.replace(/:8600(?=\/|$)/, '');
  if (withoutPort !== url) {
    console.log(`[ResilientWS] ⚡ port 8600 rewrite: ${url} → ${withoutPort}`);
    url = withoutPort;
  }
  if (url.startsWith('ws://') && !isLoopbackWsAddress(url)) {
    url = `wss://${url.slice('ws://'.length)}`;
    console.log(`[ResilientWS] ⚡ ws→wss rewrite: ${url}`);
  }
  return url;
}

function closeEvent(code: number, reason: string): CloseEvent {
  if (typeof CloseEvent === 'function') return new CloseEvent('close', { code, reason, wasClean: false });
  return Object.assign(new Event('close'), { code, reason, wasClean: false }) as CloseEvent;
}

/**
 * Drop-in WebSocket that reconnects after unexpected closes and queues sends while down. Only the four
 * handler properties deliver events: the SDK uses them, and listeners would not survive reconnection.
 */
export class ResilientWS {
  static readonly CONNECTING = 0;
  static readonly OPEN = 1;
  static readonly CLOSING = 2;
  static readonly CLOSED = 3;
  readonly CONNECTING = 0;
  readonly OPEN = 1;
  readonly CLOSING = 2;
  readonly CLOSED = 3;

  readonly url: string;
  private readonly _url: string;
  private readonly _protocols: string | string[] | undefined;
  private _ws: PlatformSocket | null = null;
  _sendQueue: SocketData[] = [];
  _reconnectAttempt = 0;
  private _reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  _intentionalClose = false;
  _dead = false;

  onopen: ((ev: Event) => unknown) | null = null;
  onmessage: ((ev: MessageEvent) => unknown) | null = null;
  onerror: ((ev: Event) => unknown) | null = null;
  onclose: ((ev: CloseEvent) => unknown) | null = null;

  binaryType: BinaryType = 'blob';
  protocol = '';
  extensions = '';
  readonly bufferedAmount = 0;

  constructor(url: string | URL, protocols?: string | string[]) {
    this._url = normalizeWsUrl(String(url));
    this.url = this._url;
    this._protocols = protocols;
    console.log(`[ResilientWS] new connection → ${this._url}`);
    tracked.add(this);
    this._connect();
  }

  get readyState(): number {
    if (this._dead) return ResilientWS.CLOSED;
    if (this._ws) return this._ws.readyState;
    return ResilientWS.CONNECTING;
  }

  send(data: SocketData): void {
    if (this._dead) {
      console.warn('[ResilientWS] send() on dead socket, ignoring');
      return;
    }
    const ws = this._ws;
    if (ws && ws.readyState === ResilientWS.OPEN) {
      try {
        ws.send(data);
      } catch (err) {
        console.warn('[ResilientWS] send() error, queueing:', err);
        this._sendQueue.push(data);
      }
      return;
    }
    this._sendQueue.push(data);
    if (this._sendQueue.length <= 3) {
      console.log(`[ResilientWS] queued message (${this._sendQueue.length}), ws not open`);
    }
  }

  close(code?: number, reason?: string): void {
    this._intentionalClose = true;
    this._clearTimer();
    tracked.delete(this);
    const ws = this._ws;
    if (!ws) return;
    try {
      ws.close(code, reason);
    } catch {
      // already closing or an invalid code: nothing more to do
    }
  }

  forceReconnect(): void {
    if (this._intentionalClose) {
      console.log('[ResilientWS] forceReconnect() on intentionally closed socket, ignoring');
      return;
    }
    if (this._dead) {
      console.log(`[ResilientWS] ⚡ forceReconnect() — REVIVING dead socket → ${this._url}`);
      this._dead = false;
    } else {
      console.log(`[ResilientWS] ⚡ forceReconnect() — dropping current connection → ${this._url}`);
    }
    this._clearTimer();
    this._reconnectAttempt = 0;
    const old = this._ws;
    if (old) {
      // Detached first, so the old socket's close neither reconnects nor reaches the user's handlers.
      old.onopen = null;
      old.onmessage = null;
      old.onerror = null;
      old.onclose = null;
      try {
        old.close();
      } catch {
        // ignore
      }
      this._ws = null;
    }
    this._connect();
  }

  addEventListener(_type?: string, _listener?: unknown): void {}

  removeEventListener(_type?: string, _listener?: unknown): void {}

  dispatchEvent(_event?: Event): boolean {
    return false;
  }

  private _connect(): void {
    const Ctor = platformSocket;
    let ws: PlatformSocket;
    try {
      if (!Ctor) throw new Error('WebSocket is not supported');
      const hasProtocols = this._protocols !== undefined && this._protocols.length > 0;
      ws = hasProtocols ? new Ctor(this._url, this._protocols) : new Ctor(this._url);
    } catch (err) {
      console.warn('[ResilientWS] connect failed:', err);
      this._scheduleReconnect();
      return;
    }
    this._ws = ws;
    ws.binaryType = this.binaryType;
    ws.onopen = (ev) => {
      this._reconnectAttempt = 0;
      this.protocol = ws.protocol ?? '';
      this.extensions = ws.extensions ?? '';
      if (totalReconnects > 0) {
        console.log(`[ResilientWS] reconnected to ${this._url} (total reconnects: ${totalReconnects})`);
      }
      this._flush(ws);
      this._callHandler('onopen', () => this.onopen?.(ev));
    };
    ws.onmessage = (ev) => {
      this._callHandler('onmessage', () => this.onmessage?.(ev));
    };
    ws.onerror = () => {
      console.warn(`[ResilientWS] error on ${this._url} (attempt ${this._reconnectAttempt}/${MAX_ATTEMPTS})`);
    };
    ws.onclose = (ev) => {
      if (this._intentionalClose) {
        this._callHandler('onclose', () => this.onclose?.(ev));
        return;
      }
      console.warn(
        `[ResilientWS] unexpected close: code=${ev.code} (${ev.reason || 'no reason'}), reconnecting...`,
      );
      this._scheduleReconnect();
    };
  }

  private _flush(ws: PlatformSocket): void {
    const queued = this._sendQueue;
    this._sendQueue = [];
    if (queued.length === 0) return;
    console.log(`[ResilientWS] flushing ${queued.length} queued message(s)`);
    for (const data of queued) {
      try {
        ws.send(data);
      } catch (err) {
        console.warn('[ResilientWS] flush send error:', err);
      }
    }
  }

  private _scheduleReconnect(): void {
    if (this._intentionalClose || this._dead) return;
    this._reconnectAttempt += 1;
    totalReconnects += 1;
    if (this._reconnectAttempt > MAX_ATTEMPTS) {
      console.error(`[ResilientWS] GAVE UP after ${MAX_ATTEMPTS} attempts on ${this._url}`);
      this._dead = true;
      this._clearTimer();
      try {
        this.onerror?.(new Event('error'));
      } catch {
        // the wrapper is dead either way
      }
      try {
        this.onclose?.(closeEvent(1006, `ResilientWS gave up after ${MAX_ATTEMPTS} attempts`));
      } catch {
        // ignore
      }
      return;
    }
    const backoff = Math.min(BASE_DELAY_MS * 1.5 ** (this._reconnectAttempt - 1), MAX_DELAY_MS);
    const delay = Math.round(backoff + Math.floor(random() * JITTER_MS));
    console.log(`[ResilientWS] reconnect #${this._reconnectAttempt} in ${delay}ms → ${this._url}`);
    this._clearTimer();
    this._reconnectTimer = setTimeout(() => {
      this._reconnectTimer = null;
      this._connect();
    }, delay);
  }

  private _clearTimer(): void {
    if (this._reconnectTimer !== null) {
      clearTimeout(this._reconnectTimer);
      this._reconnectTimer = null;
    }
  }

  private _callHandler(name: 'onopen' | 'onmessage' | 'onclose', call: () => void): void {
    try {
      call();
    } catch (err) {
      console.error(`[ResilientWS] ${name} handler error:`, err);
    }
  }
}

/** Replaces the page-wide WebSocket constructor so that every socket the SDK opens is resilient. */
export function installResilientWS(): void {
  if (installed) {
    console.log('[ResilientWS] already installed, skipping');
    return;
  }
  if (!platformSocket && typeof WebSocket !== 'undefined') {
    platformSocket = WebSocket as unknown as PlatformSocketCtor;
  }
  (globalThis as { WebSocket: unknown }).WebSocket = ResilientWS;
  installed = true;
  console.log('[ResilientWS] installed — all new WebSocket() calls will auto-reconnect');
}

export function forceReconnectAllWs(): void {
  if (tracked.size === 0) {
    console.log('[ResilientWS] forceReconnectAllWs(): no tracked instances');
    return;
  }
  const all = [...tracked];
  const dead = all.filter((ws) => ws._dead).length;
  console.log(
    `[ResilientWS] ⚡ forceReconnectAllWs(): reconnecting ${all.length} instance(s) (${all.length - dead} alive, ${dead} dead→reviving)...`,
  );
  for (const ws of all) ws.forceReconnect();
}

/** Seams for tests: the platform constructor, the jitter source and the module-wide counters. */
export const resilientWsTesting = {
  setPlatformSocket(ctor: PlatformSocketCtor | undefined): void {
    platformSocket = ctor;
  },
  setRandom(source: () => number): void {
    random = source;
  },
  reset(): void {
    tracked.clear();
    totalReconnects = 0;
    installed = false;
    random = Math.random;
  },
  trackedCount(): number {
    return tracked.size;
  },
};
