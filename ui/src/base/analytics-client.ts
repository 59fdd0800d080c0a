// A small product-analytics client, loaded only when analytics has a project key. It batches events
// and posts them to the ingestion endpoint; its own state lives in local storage and a cookie.

export type AnalyticsProps = Record<string, unknown>;

export interface AnalyticsClient {
  register(props: AnalyticsProps): void;
  capture(event: string, props?: AnalyticsProps): void;
  identify(distinctId: string, props?: AnalyticsProps): void;
  reset(): void;
  opt_out_capturing(): void;
  opt_in_capturing(): void;
}

export interface AnalyticsClientOptions {
  api_host: string;
  autocapture: boolean;
  capture_pageview: boolean;
  capture_pageleave: boolean;
  disable_session_recording: boolean;
  persistence: 'localStorage+cookie';
  ip: boolean;
  opt_out_capturing_by_default: boolean;
  /** Registered before anything is captured, so the first page view carries them too. */
  super_properties: AnalyticsProps;
  loaded: (client: AnalyticsClient) => void;
}

const STATE_KEY = 'analytics_client_state';
const COOKIE_NAME = 'analytics_client_id';
const FLUSH_DELAY_MS = 3000;
const MAX_BATCH = 50;

interface ClientState {
  distinctId: string;
  optedOut: boolean;
}

interface QueuedEvent {
  event: string;
  properties: AnalyticsProps;
  timestamp: string;
}

function readState(): Partial<ClientState> {
  try {
    const raw = localStorage.getItem(STATE_KEY);
    return raw ? (JSON.parse(raw) as Partial<ClientState>) : {};
  } catch {
    return {};
  }
}

function cookieId(): string | null {
  try {
    const m = /(?:^|;\s*)analytics_client_id=([^;]+)/.exec(document.cookie);
    return m ? decodeURIComponent(m[1]) : null;
  } catch {
    return null;
  }
}

class BatchingClient implements AnalyticsClient {
  private state: ClientState;
  private registered: AnalyticsProps = {};
  private buffer: QueuedEvent[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly key: string,
    private readonly options: AnalyticsClientOptions,
  ) {
    const stored = readState();
    this.state = {
      distinctId: stored.distinctId || cookieId() || crypto.randomUUID(),
      optedOut: stored.optedOut ?? options.opt_out_capturing_by_default,
    };
    if (options.opt_out_capturing_by_default) this.state.optedOut = true;
    this.save();
  }

  register(props: AnalyticsProps): void {
    Object.assign(this.registered, props);
  }

  capture(event: string, props: AnalyticsProps = {}): void {
    if (this.state.optedOut) return;
    this.buffer.push({
      event,
      properties: { ...this.registered, ...props, distinct_id: this.state.distinctId, $lib: 'tapquarry-web' },
      timestamp: new Date().toISOString(),
    });
    if (this.buffer.length >= MAX_BATCH) this.flush();
    else this.timer ??= setTimeout(() => this.flush(), FLUSH_DELAY_MS);
  }

  identify(distinctId: string, props: AnalyticsProps = {}): void {
    const previous = this.state.distinctId;
    this.state.distinctId = distinctId;
    this.save();
    this.capture('$identify', { $anon_distinct_id: previous, $set: props });
  }

  reset(): void {
    this.flush();
    this.state.distinctId = crypto.randomUUID();
    this.save();
  }

  opt_out_capturing(): void {
    this.state.optedOut = true;
    this.buffer = [];
    this.save();
  }

  opt_in_capturing(): void {
    this.state.optedOut = false;
    this.save();
  }

  flush(keepalive = false): void {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    if (this.buffer.length === 0) return;
    const batch = this.buffer;
    this.buffer = [];
    const body = JSON.stringify({ api_key: this.key, batch, ip: this.options.ip });
    fetch(`${this.options.api_host}/batch/`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body,
      keepalive,
      credentials: 'omit',
    }).catch((err: unknown) => console.warn('[analytics] send failed:', err));
  }

  private save(): void {
    try {
      localStorage.setItem(STATE_KEY, JSON.stringify(this.state));
      document.cookie = `${COOKIE_NAME}=${encodeURIComponent(this.state.distinctId)}; path=/; max-age=31536000; SameSite=Lax`;
    } catch {
      // the client works without its storage for this page
    }
  }
}

/** Starts the client; `options.loaded` is called once it can take events. */
export function startAnalyticsClient(key: string, options: AnalyticsClientOptions): void {
  if (!options.api_host) throw new Error('analytics ingestion endpoint is not set');
  const client = new BatchingClient(key, options);
  client.register(options.super_properties);
  if (options.capture_pageview) client.capture('$pageview', { $current_url: location.href });
  if (options.capture_pageleave) {
    addEventListener('pagehide', () => {
      client.capture('$pageleave', { $current_url: location.href });
      client.flush(true);
    });
  }
  queueMicrotask(() => options.loaded(client));
}
