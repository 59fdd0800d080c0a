// Bridge relay for WebView2: passes the page's calls to the host with the token of this page load
// and hands the replies back to the page. WebView2 itself tells the host which document sent a
// message and delivers only the top frame's, so the relay sends no frame facts of its own.
(() => {
  'use strict';
  const channel = window.chrome && window.chrome.webview;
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
    channel.postMessage(JSON.stringify({ token, command: call.command, args: call.args, reply_to: call.id }));
  };

  channel.addEventListener('message', (event) => {
    const message = event.data;
    if (!message || typeof message.reply_to !== 'number' || typeof message.reply !== 'string') return;
    answer(message.reply_to, message.reply);
  });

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
