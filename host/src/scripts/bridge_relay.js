// Bridge relay: runs in the host's own script world of the app's top frame, the only place where
// the host's message channel exists. It passes the page's calls on with the token of this page
// load and the facts of the frame it runs in, and hands the replies back to the page.
(() => {
  'use strict';
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tapquarry;
  if (!channel) return;
  let token = null;
  const waiting = [];

  const answer = (id, replyText) => {
    let reply;
    try {
      reply = JSON.parse(replyText);
    } catch {
      reply = { ok: false, error: 'unreadable reply from the host' };
    }
    const detail = JSON.stringify({ id, ok: reply.ok === true, result: reply.result, error: reply.error });
    window.dispatchEvent(new CustomEvent('tapquarry-bridge:reply', { detail }));
  };

  const send = (call) => {
    const frame = { top: window === window.top, url: document.URL };
    const text = JSON.stringify({ token, command: call.command, args: call.args, frame });
    channel.postMessage(text).then(
      (replyText) => answer(call.id, replyText),
      (failure) => answer(call.id, JSON.stringify({ ok: false, error: String(failure && failure.message) })));
  };

  window.addEventListener('tapquarry-bridge:call', (event) => {
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (token === null) waiting.push(call);
    else send(call);
  });

  // The host hands over a fresh token each time the main frame has committed a document.
  Object.defineProperty(globalThis, '__TAPQUARRY_BRIDGE_TOKEN__', {
    value: (fresh) => {
      token = String(fresh);
      waiting.splice(0).forEach(send);
    },
  });
})();
