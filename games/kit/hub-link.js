// The game's side of the hub's message protocol. Everything from the hub is outside input: only the
// parent window is listened to, and every payload field is checked before use.

/**
 * @typedef {{
 *   onTheme?(tokens: Record<string, unknown>): void,
 *   onLocale?(locale: string): void,
 *   onPause?(): void,
 *   onResume?(): void,
 *   onSound?(settings: { volume?: number, muted?: boolean }): void,
 * }} HubHandlers
 */

/**
 * @param {HubHandlers} handlers
 * @param {Window} [host] the game's window (tests pass a stand-in)
 */
export function connectHub(handlers, host = window) {
  const parent = host.parent !== host ? host.parent : null;
  // Until the hub has spoken we cannot know its origin; after that we address it exactly.
  let hubOrigin = '*';
  const wallet = { walletName: '', apiBase: '' };
  let answerWager = null; // settles the wager waiting for the hub's answer

  function send(type, payload) {
    if (parent) parent.postMessage(payload ? { type, payload } : { type }, hubOrigin);
  }

  function takeWallet(payload) {
    if (typeof payload.walletName === 'string') wallet.walletName = payload.walletName.trim();
    if (typeof payload.apiBase === 'string' && /^https?:\/\//.test(payload.apiBase)) {
      wallet.apiBase = payload.apiBase.replace(/\/+$/, '');
    }
    if (typeof payload.locale === 'string') handlers.onLocale?.(payload.locale);
  }

  host.addEventListener('message', (event) => {
    if (!parent || event.source !== parent) return;
    const data = event.data;
    if (!data || typeof data !== 'object' || typeof data.type !== 'string') return;
    if (event.origin && event.origin !== 'null') hubOrigin = event.origin;
    const payload = data.payload && typeof data.payload === 'object' ? data.payload : {};
    switch (data.type) {
      case 'hub:theme':
        if (payload.tokens && typeof payload.tokens === 'object') handlers.onTheme?.(payload.tokens);
        break;
      case 'hub:locale':
        if (typeof payload.locale === 'string') handlers.onLocale?.(payload.locale);
        break;
      case 'hub:wallet':
        takeWallet(payload);
        break;
      case 'hub:wager-result':
        if (typeof payload.ok === 'boolean') answerWager?.(payload.ok);
        break;
      case 'hub:sound':
        handlers.onSound?.({
          volume: typeof payload.volume === 'number' && Number.isFinite(payload.volume) ? payload.volume : undefined,
          muted: typeof payload.muted === 'boolean' ? payload.muted : undefined,
        });
        break;
      case 'hub:pause':
        handlers.onPause?.();
        break;
      case 'hub:resume':
        handlers.onResume?.();
        break;
      default:
        break;
    }
  });

  return {
    wallet,
    /** announces the game and asks for what the hub only sends on request */
    ready() {
      send('game:ready');
      send('game:request-wallet');
      send('game:request-locale');
      send('game:request-theme');
    },
    /** @param {{ duration: number, score: number, mode: string }} result */
    ended(result) {
      send('game:ended', result);
    },
    exit() {
      send('game:exit');
    },
    /**
     * Asks the hub to stake `amount` on a duel. Resolves true when the hub accepts; false when it refuses,
     * does not answer within `waitMs`, or there is no hub. A new wager gives up on the one before.
     */
    wager(amount, duelId, waitMs = 5000) {
      answerWager?.(false);
      if (!parent) return Promise.resolve(false);
      return new Promise((resolve) => {
        const timer = setTimeout(() => settle(false), waitMs);
        const settle = (ok) => {
          clearTimeout(timer);
          if (answerWager === settle) answerWager = null;
          resolve(ok);
        };
        answerWager = settle;
        send('game:duel-wager', duelId ? { amount, duelId } : { amount });
      });
    },
    /** Reports a duel's end; the hub pays twice the wager for a win. */
    duelResult(won, wager) {
      send('game:duel-result', { won, wager });
    },
    /**
     * Posts a result to the game's leaderboard on the hub's server; needs the wallet the hub named.
     * @param {string} path the board's path under the API base, e.g. "/tile-merge/leaderboard?mode=endless"
     * @param {number} score
     */
    async submitScore(path, score) {
      if (!wallet.walletName || !wallet.apiBase || !(score > 0)) return false;
      try {
        const res = await fetch(`${wallet.apiBase}${path}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ walletName: wallet.walletName, score: Math.round(score) }),
        });
        return res.ok;
      } catch {
        return false; // a lost score never interrupts play
      }
    },
  };
}
