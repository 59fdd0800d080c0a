import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ResilientWS, forceReconnectAllWs, installResilientWS, normalizeWsUrl, resilientWsTesting } from './resilient-ws';

/** Platform socket double: the test drives open/close and inspects what was sent. */
class FakeSocket {
  static instances: FakeSocket[] = [];
  static throwOnCreate = false;
  readyState = 0;
  binaryType = 'blob';
  protocol = '';
  extensions = '';
  sent: unknown[] = [];
  onopen: ((ev: Event) => void) | null = null;
  onmessage: ((ev: MessageEvent) => void) | null = null;
  onerror: ((ev: Event) => void) | null = null;
  onclose: ((ev: CloseEvent) => void) | null = null;
  constructor(
    readonly url: string,
    readonly protocols?: string | string[],
  ) {
    if (FakeSocket.throwOnCreate) throw new Error('blocked');
    FakeSocket.instances.push(this);
  }
  send(data: unknown) {
    this.sent.push(data);
  }
  close(code = 1000, reason = '') {
    if (this.readyState === 3) return;
    this.readyState = 3;
    this.onclose?.(new CloseEvent('close', { code, reason, wasClean: true }));
  }
  open(protocol = 'graphql-ws') {
    this.readyState = 1;
    this.protocol = protocol;
    this.onopen?.(new Event('open'));
  }
  drop(code = 1006) {
    this.readyState = 3;
    this.onerror?.(new Event('error'));
    this.onclose?.(new CloseEvent('close', { code, wasClean: false }));
  }
}

const latest = () => FakeSocket.instances[FakeSocket.instances.length - 1];

beforeEach(() => {
  vi.useFakeTimers();
  FakeSocket.instances = [];
  FakeSocket.throwOnCreate = false;
  resilientWsTesting.reset();
  resilientWsTesting.setPlatformSocket(FakeSocket as unknown as typeof WebSocket);
  resilientWsTesting.setRandom(() => 0);
  for (const level of ['log', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
});

describe('address normalisation', () => {
  it.each([
    ['ws://node.example:8600/graphql', 'wss://node.example/graphql'],
    ['ws://node.example:8600', 'wss://node.example'],
    ['wss://node.example:86001/graphql', 'wss://node.example:86001/graphql'],
    ['wss://node.example:8600x/graphql', 'wss://node.example:8600x/graphql'],
    ['ws://node.example/graphql', 'wss://node.example/graphql'],
    ['ws://127.0.0.1:8787/graphql', 'ws://127.0.0.1:8787/graphql'],
    ['ws://127.4.5.6/graphql', 'ws://127.4.5.6/graphql'],
    ['ws://localhost:8787/graphql', 'ws://localhost:8787/graphql'],
    ['ws://[::1]:8787/graphql', 'ws://[::1]:8787/graphql'],
    ['ws://127.0.0.1.example/graphql', 'wss://127.0.0.1.example/graphql'],
    ['ws://localhost.example/graphql', 'wss://localhost.example/graphql'],
  ])('%s → %s', (input, expected) => {
    expect(normalizeWsUrl(input)).toBe(expected);
  });

  it('connects to the normalised address with the protocols given', () => {
    const ws = new ResilientWS(new URL('ws://node.example:8600/graphql'), 'graphql-ws');
    expect(ws.url).toBe('wss://node.example/graphql');
    expect(latest().url).toBe('wss://node.example/graphql');
    expect(latest().protocols).toBe('graphql-ws');
    new ResilientWS('wss://a.example/');
    expect(latest().protocols).toBeUndefined();
  });
});

describe('reconnecting', () => {
  it('waits with growing delays and gives up after the 11th failure with one error and one close 1006', () => {
    const ws = new ResilientWS('wss://a.example/graphql');
    const onerror = vi.fn();
    const onclose = vi.fn();
    ws.onerror = onerror;
    ws.onclose = onclose;
    const expectedWaits = [1000, 1500, 2250, 3375, 5063, 7594, 11391, 15000, 15000, 15000];
    for (const wait of expectedWaits) {
      const before = FakeSocket.instances.length;
      latest().drop();
      vi.advanceTimersByTime(wait - 1);
      expect(FakeSocket.instances.length).toBe(before);
      vi.advanceTimersByTime(1);
      expect(FakeSocket.instances.length).toBe(before + 1);
    }
    expect(onerror).not.toHaveBeenCalled();
    expect(onclose).not.toHaveBeenCalled();
    latest().drop();
    expect(onerror).toHaveBeenCalledTimes(1);
    expect(onclose).toHaveBeenCalledTimes(1);
    const ev = onclose.mock.calls[0][0] as CloseEvent;
    expect([ev.code, ev.wasClean, ev.reason]).toEqual([1006, false, 'ResilientWS gave up after 10 attempts']);
    expect(ws.readyState).toBe(3);
    vi.advanceTimersByTime(60_000);
    expect(FakeSocket.instances.length).toBe(11);
    ws.send('lost');
    expect(ws._sendQueue).toEqual([]);
  });

  it('adds up to 499 ms of jitter', () => {
    resilientWsTesting.setRandom(() => 0.999);
    new ResilientWS('wss://a.example/');
    latest().drop();
    vi.advanceTimersByTime(1498);
    expect(FakeSocket.instances.length).toBe(1);
    vi.advanceTimersByTime(1);
    expect(FakeSocket.instances.length).toBe(2);
  });

  it('resets the attempt count at every open, so occasional drops never give up', () => {
    const ws = new ResilientWS('wss://a.example/');
    const onclose = vi.fn();
    ws.onclose = onclose;
    for (let i = 0; i < 30; i++) {
      latest().open();
      latest().drop();
      vi.advanceTimersByTime(1000);
    }
    expect(ws._reconnectAttempt).toBe(1);
    expect(onclose).not.toHaveBeenCalled();
    expect(ws.readyState).not.toBe(3);
  });

  it('schedules a reconnection when the platform refuses to create a socket', () => {
    FakeSocket.throwOnCreate = true;
    const ws = new ResilientWS('wss://a.example/');
    expect(ws.readyState).toBe(0);
    FakeSocket.throwOnCreate = false;
    vi.advanceTimersByTime(1000);
    expect(FakeSocket.instances.length).toBe(1);
  });
});

describe('sending', () => {
  it('queues while down and sends in order across reconnects', () => {
    const ws = new ResilientWS('wss://a.example/');
    ws.send('a');
    ws.send('b');
    latest().open();
    ws.send('c');
    expect(latest().sent).toEqual(['a', 'b', 'c']);
    latest().drop();
    ws.send('d');
    ws.send('e');
    vi.advanceTimersByTime(1000);
    latest().open();
    expect(latest().sent).toEqual(['d', 'e']);
  });

  it('queues a message whose send throws and drops a message whose flush throws', () => {
    const ws = new ResilientWS('wss://a.example/');
    ws.send('first');
    ws.send('second');
    const sock = latest();
    const original = sock.send.bind(sock);
    sock.send = (data: unknown) => {
      if (data === 'first') throw new Error('boom');
      original(data);
    };
    sock.open();
    expect(sock.sent).toEqual(['second']);
    sock.send = () => {
      throw new Error('busy');
    };
    ws.send('retry-me');
    expect(ws._sendQueue).toEqual(['retry-me']);
  });
});

describe('handlers', () => {
  it('delivers open, message and intentional close through the handler properties only', () => {
    const ws = new ResilientWS('wss://a.example/');
    const seen: string[] = [];
    ws.onopen = () => seen.push('open');
    ws.onmessage = (ev) => seen.push(`message:${String(ev.data)}`);
    ws.onclose = (ev) => seen.push(`close:${ev.code}`);
    const listener = vi.fn();
    for (const type of ['open', 'message', 'close', 'error']) ws.addEventListener(type, listener);
    expect(ws.dispatchEvent(new Event('open'))).toBe(false);
    latest().open();
    expect(ws.protocol).toBe('graphql-ws');
    latest().onmessage?.(new MessageEvent('message', { data: 'hi' }));
    ws.close(1000, 'bye');
    expect(seen).toEqual(['open', 'message:hi', 'close:1000']);
    expect(listener).not.toHaveBeenCalled();
  });

  it('keeps working when a handler throws', () => {
    const ws = new ResilientWS('wss://a.example/');
    ws.onopen = () => {
      throw new Error('bad handler');
    };
    ws.send('x');
    latest().open();
    expect(latest().sent).toEqual(['x']);
    expect(console.error).toHaveBeenCalledWith('[ResilientWS] onopen handler error:', expect.any(Error));
  });

  it('copies binaryType to each new inner socket', () => {
    const ws = new ResilientWS('wss://a.example/');
    ws.binaryType = 'arraybuffer';
    latest().drop();
    vi.advanceTimersByTime(1000);
    expect(latest().binaryType).toBe('arraybuffer');
  });
});

describe('closing and forcing', () => {
  it('close during a reconnection wait stops every attempt and delivers no close event', () => {
    const ws = new ResilientWS('wss://a.example/');
    const onclose = vi.fn();
    ws.onclose = onclose;
    latest().drop();
    ws.close();
    vi.advanceTimersByTime(120_000);
    expect(FakeSocket.instances.length).toBe(1);
    expect(onclose).not.toHaveBeenCalled();
    ws.forceReconnect();
    expect(FakeSocket.instances.length).toBe(1);
    expect(resilientWsTesting.trackedCount()).toBe(0);
  });

  it('revives a dead wrapper, counts from zero again and sends what was queued before', () => {
    const ws = new ResilientWS('wss://a.example/');
    latest().drop();
    for (let i = 0; i < 10; i++) {
      vi.advanceTimersByTime(16_000);
      latest().drop();
    }
    expect(ws.readyState).toBe(3);
    ws.forceReconnect();
    expect(ws._dead).toBe(false);
    expect(ws._reconnectAttempt).toBe(0);
    expect(ws.readyState).toBe(0);
    ws.send('after-revival');
    latest().open();
    expect(latest().sent).toEqual(['after-revival']);
  });

  it('drops a live connection without reconnect storms or events and keeps the queue', () => {
    const ws = new ResilientWS('wss://a.example/');
    const onclose = vi.fn();
    ws.onclose = onclose;
    ws.send('pending');
    const first = latest();
    ws.forceReconnect();
    expect(first.readyState).toBe(3);
    expect(FakeSocket.instances.length).toBe(2);
    vi.advanceTimersByTime(60_000);
    expect(FakeSocket.instances.length).toBe(2);
    latest().open();
    expect(latest().sent).toEqual(['pending']);
    expect(onclose).not.toHaveBeenCalled();
  });

  it('forceReconnectAllWs reaches live and dead wrappers but not closed ones', () => {
    new ResilientWS('wss://a.example/');
    const closed = new ResilientWS('wss://b.example/');
    closed.close();
    const before = FakeSocket.instances.length;
    forceReconnectAllWs();
    expect(FakeSocket.instances.length).toBe(before + 1);
    expect(FakeSocket.instances[before].url).toBe('wss://a.example/');
  });
});

describe('installation', () => {
  it('replaces the global constructor once', () => {
    const original = globalThis.WebSocket;
    try {
      installResilientWS();
      installResilientWS();
      expect(globalThis.WebSocket).toBe(ResilientWS);
      expect(console.log).toHaveBeenCalledWith(
        '[ResilientWS] installed — all new WebSocket() calls will auto-reconnect',
      );
      expect(console.log).toHaveBeenCalledWith('[ResilientWS] already installed, skipping');
    } finally {
      globalThis.WebSocket = original;
    }
  });
});
