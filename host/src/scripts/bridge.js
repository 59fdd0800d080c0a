// Host bridge for the app's own page: window.__TAPQUARRY_HOST__.invoke(command, args) and
// .listen(event, handler). Injected at document start into the top frame, in documents of the
// private origin only. Calls travel as DOM events to the bridge relay, which holds the token in a
// script world of its own: neither page code nor other frames ever see it.
(() => {
  'use strict';
  if (window.__TAPQUARRY_HOST__) return;
  const pending = new Map();
  const listeners = new Map();
  let nextCallId = 1;
  let nextListenerId = 1;

  window.addEventListener('tapquarry-bridge:reply', (event) => {
    let reply;
    try {
      reply = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.result);
    else call.reject(new Error(reply.error));
  });

  const invoke = (command, args) => {
    const id = nextCallId++;
    let text;
    try {
      text = JSON.stringify({ id, command: String(command), args: args === undefined ? {} : args });
    } catch (failure) {
      return Promise.reject(failure);
    }
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent('tapquarry-bridge:call', { detail: text }));
    });
  };

  const listen = (event, handler) => {
    if (typeof handler !== 'function') {
      return Promise.reject(new TypeError('listen needs a handler function'));
    }
    const name = String(event);
    const id = nextListenerId++;
    if (!listeners.has(name)) listeners.set(name, new Map());
    listeners.get(name).set(id, handler);
    return Promise.resolve(() => {
      const handlers = listeners.get(name);
      if (handlers) handlers.delete(id);
    });
  };

  const emit = (event, payload) => {
    const handlers = listeners.get(event);
    if (!handlers) return;
    for (const handler of [...handlers.values()]) {
      try {
        handler(payload);
      } catch (failure) {
        console.error('[deskapp-bridge] listener failed:', failure);
      }
    }
  };

  const fixed = { enumerable: false, configurable: false, writable: false };
  Object.defineProperty(window, '__TAPQUARRY_HOST__', { ...fixed, value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__TAPQUARRY_HOST_EMIT__', { ...fixed, value: emit });
})();
