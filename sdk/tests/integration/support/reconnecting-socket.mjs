// A minimal stand-in for the UI's reconnecting WebSocket: after an unexpected close the same object
// connects again and fires its onopen once more; messages sent meanwhile wait for the next open.
export function reconnectingSocketClass(Native, { delayMs = 100 } = {}) {
  return class ReconnectingSocket {
    static instances = [];

    constructor(url, protocols) {
      this.url = url;
      this.protocols = protocols;
      this.onopen = null;
      this.onmessage = null;
      this.onclose = null;
      this.onerror = null;
      this.opens = 0;
      this.queue = [];
      this.closedByCaller = false;
      ReconnectingSocket.instances.push(this);
      this.connect();
    }

    get readyState() {
      return this.inner ? this.inner.readyState : 0;
    }

    connect() {
      const ws = new Native(this.url, this.protocols);
      this.inner = ws;
      ws.onopen = (ev) => {
        this.opens += 1;
        for (const message of this.queue.splice(0)) ws.send(message);
        this.onopen?.(ev);
      };
      ws.onmessage = (ev) => this.onmessage?.(ev);
      ws.onclose = (ev) => {
        if (this.closedByCaller) this.onclose?.(ev);
        else setTimeout(() => { if (!this.closedByCaller) this.connect(); }, delayMs);
      };
    }

    send(message) {
      if (this.inner && this.inner.readyState === 1) this.inner.send(message);
      else this.queue.push(message);
    }

    close(code, reason) {
      this.closedByCaller = true;
      this.inner?.close(code, reason);
    }

    // The connection is lost without the caller asking for it.
    drop() {
      this.inner.close();
    }
  };
}
