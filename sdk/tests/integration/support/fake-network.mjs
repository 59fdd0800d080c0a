// A scripted stand-in for the network: fetch answers by operationName, sockets are driven by the test.
export const OK_KEY = 'a'.repeat(64);
export const ADDRESS = `0:${'b'.repeat(64)}`;

export class FakeSocket {
  static instances = [];

  constructor(url, protocol) {
    this.url = url;
    this.protocol = protocol;
    this.readyState = 0;
    this.sent = [];
    this.closed = false;
    this.onopen = null;
    this.onmessage = null;
    this.onerror = null;
    this.onclose = null;
    FakeSocket.instances.push(this);
  }

  send(text) {
    if (this.readyState !== 1) throw new Error('InvalidStateError: not open');
    this.sent.push(JSON.parse(text));
  }

  close() {
    this.closed = true;
    this.readyState = 3;
  }

  // What a reconnecting wrapper does: the same object opens (again) and fires onopen.
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }

  drop() {
    this.readyState = 3;
  }

  // The connection is gone for good: what a plain socket, or a reconnecting one that gave up, reports.
  lose({ error = true, code = 1006, reason = '' } = {}) {
    this.readyState = 3;
    if (error) this.onerror?.({ type: 'error' });
    this.onclose?.({ code, reason });
  }

  push(message) {
    this.onmessage?.({ data: JSON.stringify(message) });
  }

  event(event) {
    this.push({ id: '1', type: 'data', payload: { data: { sessionEvents: event } } });
  }
}

// handlers: operationName -> (variables, call) => { data } | { errors } | { status, body }
export function fakeNetwork(handlers) {
  const calls = [];
  const down = new Set();
  async function fetch(url, init) {
    const endpoint = String(url).replace(/\/graphql$/, '');
    const body = JSON.parse(init.body);
    const call = { endpoint, ...body, headers: init.headers };
    calls.push(call);
    if (down.has(endpoint)) throw new TypeError('fetch failed');
    const handler = handlers[body.operationName];
    if (!handler) throw new Error(`fake network: no handler for ${body.operationName}`);
    const answer = await handler(body.variables, call);
    const status = answer.status ?? 200;
    const payload = answer.body ?? (answer.errors ? { errors: answer.errors } : { data: answer.data });
    return new Response(typeof payload === 'string' ? payload : JSON.stringify(payload),
      { status, headers: { 'Content-Type': 'application/json' } });
  }
  return { fetch, calls, down, of: (op) => calls.filter((c) => c.operationName === op) };
}

// A miner contract good enough for the glue's side of a session.
export function minerHandlers(overrides = {}) {
  return {
    MiningKeysPropagated: () => ({ data: { propagated: true } }),
    CanStartSession: () => ({ data: { canStart: true, reason: '' } }),
    StartSession: (v) => ({
      data: {
        sessionId: 's-1', nonce: '0123456789abcdef0123456789abcdef', startedAt: String(Date.now()),
        endsAt: String(Date.now() + v.durationMs), maxTaps: Math.max(10, Math.floor(v.durationMs / 100)),
      },
    }),
    SubmitSessionRoot: () => ({ data: { accepted: true, credited: 1, reason: '' } }),
    ...overrides,
  };
}

// Installs fetch and WebSocket on globalThis for the duration of a test.
export function installFakes(t, net) {
  const saved = { fetch: globalThis.fetch, WebSocket: globalThis.WebSocket };
  globalThis.fetch = net.fetch;
  globalThis.WebSocket = FakeSocket;
  FakeSocket.instances = [];
  t.after(() => {
    globalThis.fetch = saved.fetch;
    globalThis.WebSocket = saved.WebSocket;
  });
}
