// Host bridge for the start page: window.__TAPQUARRY_HOST__.invoke(command, args) and
// .listen(event, handler). Injected at document start into the top frame only.
(() => {
  'use strict';
  if (window.__TAPQUARRY_HOST__ || !window.webkit || !window.webkit.messageHandlers) return;
  const channel = window.webkit.messageHandlers.tapquarry;
  if (!channel) return;
  // Kept in this closure: frames of other origins cannot read it, so their calls are refused.
  const token = '@BRIDGE_TOKEN@';
  const listeners = new Map();
  let nextListenerId = 1;

  const invoke = (command, args) => {
    let text;
    try {
      text = JSON.stringify({ token, command: String(command), args: args === undefined ? {} : args });
    } catch (failure) {
      return Promise.reject(failure);
    }
    return channel.postMessage(text).then((replyText) => {
      const reply = JSON.parse(replyText);
      if (reply.ok) return reply.result;
      throw new Error(reply.error);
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
