import type { TapquarryHost } from '../../src/desktop';

export interface FakeHost extends TapquarryHost {
  calls: Array<{ command: string; args?: object }>;
  emit(event: string, payload?: unknown): void;
  /** Commands that reject with this error. */
  failing: Map<string, unknown>;
  /** Results per command. */
  results: Map<string, unknown>;
  listenFails: boolean;
}

export function installFakeHost(): FakeHost {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const host: FakeHost = {
    calls: [],
    failing: new Map(),
    results: new Map(),
    listenFails: false,
    invoke(command, args) {
      host.calls.push(args === undefined ? { command } : { command, args });
      if (host.failing.has(command)) return Promise.reject(host.failing.get(command));
      return Promise.resolve(host.results.get(command) ?? null);
    },
    listen(event, handler) {
      if (host.listenFails) return Promise.reject(new Error('listen refused'));
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return Promise.resolve(() => {
        set.delete(handler);
      });
    },
    emit(event, payload = {}) {
      for (const h of listeners.get(event) ?? []) h(payload);
    },
  };
  window.__TAPQUARRY_HOST__ = host;
  return host;
}

export function removeFakeHost(): void {
  delete window.__TAPQUARRY_HOST__;
}
