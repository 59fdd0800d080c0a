'use strict';
// Quill SDK glue: drives quill_sdk_bg.wasm (keys, signatures, session roots) and talks to the network
// over GraphQL (HTTP) and "graphql-ws" sockets, as laid down in devnet/PROTOCOL.md.
//
// The UI evaluates this file as a function body after dropping the export markers, so: no imports, no
// top-level await, every exported declaration starts its own line, and the module address appears
// only in the initialiser.

let wasm = undefined;
let wasmLoading = undefined;

const REQUIRED_EXPORTS = [
  'memory', 'qs_alloc', 'qs_free', 'qs_keypair_from_seed', 'qs_merkle_root', 'qs_sign_session',
  'qs_sign_claim', 'qs_sign_start', 'qs_sign', 'qs_sha256',
];
const REQUEST_TIMEOUT_MS = 10000;
const SESSION_SUBPROTOCOL = 'graphql-ws';
const SUBSCRIPTION_ID = '1';
const WS_OPEN = 1;
const INTERNAL = Symbol('quill-sdk-internal');

const textEncoder = new TextEncoder();
const textDecoder = new TextDecoder();

// ---- wasm memory helpers ----------------------------------------------------------------------

function requireWasm() {
  if (wasm === undefined) {
    // A TypeError mentioning "undefined" is how the loader's probe recognises unwired exports.
    throw new TypeError('quill_sdk: wasm exports are undefined; await the default initialiser first');
  }
  return wasm;
}

function heap() {
  // qs_alloc may grow the memory, which detaches older views.
  return new Uint8Array(wasm.memory.buffer);
}

// Runs fn with wasm copies of the given byte arrays (and zeroed output blocks); every block is wiped
// and freed afterwards, so seeds never outlive the call inside the module.
function withBlocks(inputs, outputSizes, fn) {
  const w = requireWasm();
  const blocks = [];
  try {
    const inPtrs = inputs.map((bytes) => {
      const ptr = w.qs_alloc(bytes.length);
      if (ptr === 0) throw new Error('quill_sdk: wasm out of memory');
      blocks.push([ptr, bytes.length]);
      heap().set(bytes, ptr);
      return ptr;
    });
    const outPtrs = outputSizes.map((size) => {
      const ptr = w.qs_alloc(size);
      if (ptr === 0) throw new Error('quill_sdk: wasm out of memory');
      blocks.push([ptr, size]);
      return ptr;
    });
    const rc = fn(w, inPtrs, outPtrs);
    if (rc !== undefined && rc !== 0) throw new Error(`quill_sdk: wasm call failed (code ${rc})`);
    return outPtrs.map((ptr, i) => heap().slice(ptr, ptr + outputSizes[i]));
  } finally {
    for (const [ptr, size] of blocks) w.qs_free(ptr, size);
  }
}

function publicKeyOfSeed(seed) {
  const [pub] = withBlocks([seed], [32], (w, [s], [out]) => w.qs_keypair_from_seed(s, out));
  return pub;
}

function packTaps(taps) {
  const packed = new Uint8Array(taps.length * 16);
  const view = new DataView(packed.buffer);
  taps.forEach((tap, i) => {
    view.setInt32(i * 16, tap.x, true);
    view.setInt32(i * 16 + 4, tap.y, true);
    view.setBigUint64(i * 16 + 8, tap.t, true);
  });
  return packed;
}

function merkleRoot(taps) {
  const [root] = withBlocks([packTaps(taps)], [32], (w, [p], [out]) => w.qs_merkle_root(p, taps.length, out));
  return root;
}

function signSession(seed, sessionId, nonce, root) {
  const id = textEncoder.encode(sessionId);
  const n = textEncoder.encode(nonce);
  const [sig] = withBlocks([seed, id, n, root], [64], (w, [s, i, no, r], [out]) =>
    w.qs_sign_session(s, i, id.length, no, n.length, r, out));
  return sig;
}

function signStart(seed, address, appId, durationMs, timestamp) {
  const a = textEncoder.encode(address);
  const app = textEncoder.encode(appId);
  const t = textEncoder.encode(timestamp);
  const [sig] = withBlocks([seed, a, app, t], [64], (w, [s, ap, pp, tp], [out]) =>
    w.qs_sign_start(s, ap, a.length, pp, app.length, durationMs, tp, t.length, out));
  return sig;
}

function signClaim(seed, address, timestamp) {
  const a = textEncoder.encode(address);
  const t = textEncoder.encode(timestamp);
  const [sig] = withBlocks([seed, a, t], [64], (w, [s, ap, tp], [out]) =>
    w.qs_sign_claim(s, ap, a.length, tp, t.length, out));
  return sig;
}

function sha256Hex(bytes) {
  const [digest] = withBlocks([bytes], [32], (w, [b], [out]) => { w.qs_sha256(b, bytes.length, out); });
  return toHex(digest);
}

function signMessage(seed, message) {
  const [sig] = withBlocks([seed, message], [64], (w, [s, m], [out]) => w.qs_sign(s, m, message.length, out));
  return sig;
}

// Signed writes of one key never share a timestamp: the server refuses a proof it has seen.
let lastWriteTimestamp = 0;
function nextWriteTimestamp() {
  lastWriteTimestamp = Math.max(Date.now(), lastWriteTimestamp + 1);
  return String(lastWriteTimestamp);
}

// ---- value helpers ----------------------------------------------------------------------------

const HEX64 = /^[0-9a-fA-F]{64}$/;
const MINER_ADDRESS = /^0:[0-9a-fA-F]{64}$/;

function toHex(bytes) {
  let out = '';
  for (const b of bytes) out += b.toString(16).padStart(2, '0');
  return out;
}

function fromHex(text) {
  const out = new Uint8Array(text.length / 2);
  for (let i = 0; i < out.length; i++) out[i] = parseInt(text.substr(i * 2, 2), 16);
  return out;
}

function checkKeyHex(value, what) {
  if (typeof value !== 'string' || !HEX64.test(value)) {
    throw new TypeError(`${what} must be 64 hexadecimal digits`);
  }
  return value.toLowerCase();
}

function checkAddress(value) {
  if (typeof value !== 'string' || !MINER_ADDRESS.test(value)) {
    throw new TypeError('address must be "0:" followed by 64 hexadecimal digits');
  }
  return value;
}

function checkEndpoints(value, what) {
  if (!Array.isArray(value) || value.some((e) => typeof e !== 'string' || e === '')) {
    throw new TypeError(`${what} must be a list of endpoint addresses`);
  }
  return value.map((e) => e.replace(/\/+$/, ''));
}

function checkText(value, what) {
  if (typeof value !== 'string' || value === '') throw new TypeError(`${what} must be a non-empty text`);
  return value;
}

// Counters travel as decimal strings; older answers may still carry small JSON numbers.
function toU64(value, what) {
  if (typeof value === 'string' && /^[0-9]+$/.test(value)) return BigInt(value);
  if (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0) return BigInt(value);
  throw new Error(`quill_sdk: ${what} is not an unsigned integer`);
}

function usedAfterFree(name) {
  return new Error(`${name}: object has been freed`);
}

function monotonicMs() {
  return typeof performance !== 'undefined' && typeof performance.now === 'function'
    ? performance.now() : Date.now();
}

// ---- GraphQL over HTTP ------------------------------------------------------------------------

function sdkError(text, extra) {
  const err = new Error(text);
  Object.assign(err, extra);
  return err;
}

// Contract refusals keep their exit code in the text: callers classify errors by substrings of it.
function errorsText(errors) {
  return errors.map((e) => {
    const message = e && typeof e.message === 'string' ? e.message : JSON.stringify(e);
    const code = e && e.extensions ? e.extensions.exit_code : undefined;
    return code === undefined || code === null ? message : `${message} (exit_code: "${code}")`;
  }).join('; ');
}

function firstExitCode(errors) {
  for (const e of errors) {
    const code = e && e.extensions ? e.extensions.exit_code : undefined;
    if (code !== undefined && code !== null) return code;
  }
  return undefined;
}

async function readJson(response) {
  try {
    return await response.json();
  } catch {
    return undefined;
  }
}

// One attempt against one endpoint. Returns { data } or { unavailable: error } when the endpoint
// could not answer (network failure, time-out, a 5xx without a GraphQL answer); throws the answer's
// error otherwise, which no other endpoint would change.
async function postOnce(endpoint, body, headers) {
  const url = `${endpoint}/graphql`;
  let response;
  try {
    const init = { method: 'POST', headers, body };
    if (typeof AbortSignal !== 'undefined' && typeof AbortSignal.timeout === 'function') {
      init.signal = AbortSignal.timeout(REQUEST_TIMEOUT_MS);
    }
    response = await fetch(url, init);
  } catch (e) {
    return { unavailable: e };
  }
  const json = await readJson(response);
  const errors = json && Array.isArray(json.errors) && json.errors.length > 0 ? json.errors : undefined;
  if (response.status === 429) {
    const text = errors ? errorsText(errors) : '';
    throw sdkError(text.includes('429') ? text : `429 Too Many Requests${text ? `: ${text}` : ''}`,
      { status: 429 });
  }
  if (errors) {
    throw sdkError(errorsText(errors), { exit_code: firstExitCode(errors), status: response.status });
  }
  if (response.status >= 500) {
    return { unavailable: new Error(`HTTP ${response.status} from ${url}`) };
  }
  if (!response.ok || !json || typeof json.data !== 'object' || json.data === null) {
    throw sdkError(`unexpected answer from ${url}: HTTP ${response.status}`, { status: response.status });
  }
  return { data: json.data };
}

// Tries the endpoints in order starting at `first`; answers the data and the index that served it.
async function graphql(endpoints, first, operationName, query, variables, extraHeaders) {
  if (endpoints.length === 0) throw new Error('quill_sdk: no network endpoints configured');
  const body = JSON.stringify({ operationName, query, variables });
  const headers = { 'Content-Type': 'application/json', ...extraHeaders };
  const failures = [];
  for (let k = 0; k < endpoints.length; k++) {
    const index = (first + k) % endpoints.length;
    const outcome = await postOnce(endpoints[index], body, headers);
    if (outcome.data) return { data: outcome.data, index };
    const why = outcome.unavailable;
    failures.push(`${endpoints[index]}: ${why && why.message ? why.message : String(why)}`);
  }
  throw sdkError(`network error: no endpoint answered ${operationName} (${failures.join('; ')})`,
    { network: true });
}

const Q = {
  MinerAddressByWalletName:
    'query MinerAddressByWalletName($walletName: String!) { minerAddress(walletName: $walletName) }',
  MinerAccount: 'query MinerAccount($address: String!) { miner(address: $address) { address tapSum '
    + 'tapSum5m epochStart epoch5mStart keyRegistered sessionActive } }',
  CanStartSession: 'query CanStartSession($address: String!, $publicKey: String!) { '
    + 'canStart(address: $address, publicKey: $publicKey) reason }',
  StartSession: 'mutation StartSession($address: String!, $publicKey: String!, $durationMs: Int!, '
    + '$appId: String!, $timestamp: String!, $signature: String!) { startSession(address: $address, '
    + 'publicKey: $publicKey, durationMs: $durationMs, appId: $appId, timestamp: $timestamp, '
    + 'signature: $signature) { sessionId nonce startedAt endsAt maxTaps } }',
  SubmitSessionRoot: 'mutation SubmitSessionRoot($sessionId: String!, $taps: [Tap!]!, $root: String!, '
    + '$signature: String!) { submitSessionRoot(sessionId: $sessionId, taps: $taps, root: $root, '
    + 'signature: $signature) { accepted credited reason } }',
  ClaimReward: 'mutation ClaimReward($address: String!, $publicKey: String!, $timestamp: String!, '
    + '$signature: String!) { claimReward(address: $address, publicKey: $publicKey, timestamp: $timestamp, '
    + 'signature: $signature) { claimed liquid } }',
  MultifactorByName: 'query MultifactorByName($name: String!) { multifactor(name: $name) { address } }',
  MultifactorBalances: 'query MultifactorBalances($address: String!) { balances(address: $address) { '
    + 'wobbletgame } }',
  MiningKeysPropagated: 'query MiningKeysPropagated($address: String!, $publicKey: String!, '
    + '$appId: String!) { propagated(address: $address, publicKey: $publicKey, appId: $appId) }',
  SessionEvents: 'subscription SessionEvents($sessionId: String!) { sessionEvents(sessionId: $sessionId) '
    + '{ seq action data error } }',
};

function clientEndpoints(params) {
  const network = params && params.client_config ? params.client_config.network : undefined;
  return checkEndpoints(network ? network.endpoints : undefined, 'client_config.network.endpoints');
}

async function checkKeysPropagated(endpoints, first, address, publicKey, appId) {
  const { data, index } = await graphql(endpoints, first, 'MiningKeysPropagated', Q.MiningKeysPropagated,
    { address, publicKey, appId });
  if (data.propagated !== true) {
    throw sdkError(`mining key ${publicKey.slice(0, 8)}… is not registered on miner ${address} for app `
      + `${appId} (exit_code: "402")`, { exit_code: 402 });
  }
  return index;
}

// ---- exported classes -------------------------------------------------------------------------

export class ResultOfGenMiningKeys {
  #public;
  #secret;
  #freed = false;

  constructor(token, publicKey, secretKey) {
    if (token !== INTERNAL) throw new TypeError('ResultOfGenMiningKeys: use gen_mining_keys()');
    this.#public = publicKey;
    this.#secret = secretKey;
  }

  get public() {
    if (this.#freed) throw usedAfterFree('ResultOfGenMiningKeys');
    return this.#public;
  }

  get secret() {
    if (this.#freed) throw usedAfterFree('ResultOfGenMiningKeys');
    return this.#secret;
  }

  free() {
    this.#freed = true;
    this.#public = undefined;
    this.#secret = undefined;
  }
}

export class MinerAccountData {
  #values;

  constructor(token, values) {
    if (token !== INTERNAL) throw new TypeError('MinerAccountData: use Miner.get_miner_data()');
    this.#values = values;
  }

  #get(name) {
    if (this.#values === undefined) throw usedAfterFree('MinerAccountData');
    return this.#values[name];
  }

  get tap_sum() { return this.#get('tap_sum'); }

  get tap_sum_5m() { return this.#get('tap_sum_5m'); }

  get epoch_start() { return this.#get('epoch_start'); }

  get epoch_5m_start() { return this.#get('epoch_5m_start'); }

  free() {
    this.#values = undefined;
  }
}

// Block records are not served by this network version; the class exists so the binding surface is
// complete for code that names it.
export class GraphqlBlockData {
  constructor() {
    throw new TypeError('GraphqlBlockData has no public constructor');
  }

  free() {}
}

class MultifactorData {
  #address;

  constructor(address) {
    this.#address = address;
  }

  get address() {
    if (this.#address === undefined) throw usedAfterFree('MultifactorData');
    return this.#address;
  }

  free() {
    this.#address = undefined;
  }
}

class MultifactorBalances {
  #wobbletgame;

  constructor(wobbletgame) {
    this.#wobbletgame = wobbletgame;
  }

  get wobbletgame() {
    if (this.#wobbletgame === undefined) throw usedAfterFree('MultifactorBalances');
    return this.#wobbletgame;
  }

  free() {
    this.#wobbletgame = undefined;
  }
}

export class Miner {
  #endpoints;
  #active = 0;
  #appId;
  #address;
  #publicKey;
  #seed;
  #session = null;
  #freed = false;

  constructor(token, endpoints, appId, address, publicKey, seed, active) {
    if (token !== INTERNAL) throw new TypeError('Miner: use Miner.new()');
    this.#endpoints = endpoints;
    this.#appId = appId;
    this.#address = address;
    this.#publicKey = publicKey;
    this.#seed = seed;
    this.#active = active;
  }

  // Checks the arguments and that the key is registered on the miner for this app (exit_code 402
  // otherwise), so a miner that cannot mine fails here rather than at its first session.
  static async new(endpoints, app_id, address, public_key, secret_key) {
    const list = checkEndpoints(endpoints, 'endpoints');
    if (list.length === 0) throw new TypeError('endpoints must not be empty');
    const appId = checkText(app_id, 'app_id');
    const addr = checkAddress(address);
    const pub = checkKeyHex(public_key, 'public key');
    const seed = fromHex(checkKeyHex(secret_key, 'secret key'));
    requireWasm();
    // A mismatched pair would only show later, as every session rejected for its signature.
    if (toHex(publicKeyOfSeed(seed)) !== pub) {
      seed.fill(0);
      throw new Error('Miner.new: the public key does not belong to the secret key');
    }
    try {
      const active = await checkKeysPropagated(list, 0, addr, pub, appId);
      return new Miner(INTERNAL, list, appId, addr, pub, seed, active);
    } catch (e) {
      seed.fill(0);
      throw e;
    }
  }

  #alive() {
    if (this.#freed) throw usedAfterFree('Miner');
  }

  async #request(operationName, variables) {
    const { data, index } = await graphql(this.#endpoints, this.#active, operationName, Q[operationName],
      variables);
    this.#active = index;
    return data;
  }

  can_start() {
    this.#alive();
    const s = this.#session;
    if (s && (s.state === 'computing' || s.state === 'submitting')) return Promise.resolve(false);
    return this.#request('CanStartSession', { address: this.#address, publicKey: this.#publicKey })
      .then((data) => data.canStart === true);
  }

  start(duration_ms, callback) {
    this.#alive();
    if (!Number.isSafeInteger(duration_ms) || duration_ms <= 0) {
      throw new TypeError('duration_ms must be a positive integer');
    }
    if (typeof callback !== 'function') throw new TypeError('callback must be a function');
    return this.#start(duration_ms, callback);
  }

  async #start(durationMs, callback) {
    const busy = this.#session;
    if (busy && (busy.state === 'computing' || busy.state === 'submitting' || busy.state === 'starting')) {
      throw new Error('a mining session is already running');
    }
    if (busy) this.#closeEvents(busy);
    const session = { state: 'starting', callback, taps: [], socket: null, lastSeq: 0, timer: null };
    this.#session = session;
    let started;
    try {
      // The start proves possession of the mining key, fresh, so that knowing the public key is
      // not enough to open (and so block) this miner's session.
      const timestamp = String(Date.now());
      const signature = toHex(signStart(this.#seed, this.#address, this.#appId, durationMs, timestamp));
      started = await this.#request('StartSession', {
        address: this.#address, publicKey: this.#publicKey, durationMs, appId: this.#appId, timestamp, signature,
      });
    } catch (e) {
      if (this.#session === session) this.#session = null;
      throw e;
    }
    const info = started.startSession || started;
    session.id = String(info.sessionId);
    session.nonce = String(info.nonce);
    session.startedAt = toU64(info.startedAt, 'startedAt');
    session.maxTaps = Number(info.maxTaps);
    if (this.#session !== session) {
      // Stopped while the network was opening it: close it there at once.
      if (!this.#freed) this.#submit(session).catch(() => {});
      return;
    }
    session.durationMs = durationMs;
    session.clockStart = monotonicMs();
    session.endpoint = this.#endpoints[this.#active];
    session.state = 'computing';
    session.timer = setTimeout(() => { this.#finish(session); }, durationMs);
    this.#openEvents(session);
  }

  add_tap(x, y) {
    this.#alive();
    for (const v of [x, y]) {
      if (!Number.isInteger(v) || v < -0x80000000 || v > 0x7fffffff) {
        throw new TypeError('tap coordinates must be 32-bit integers');
      }
    }
    const s = this.#session;
    if (!s || s.state !== 'computing') throw new Error('no mining session is computing; taps are not accepted');
    if (s.taps.length >= s.maxTaps) throw new Error(`session tap limit reached (${s.maxTaps})`);
    // Tap times on the session's own timeline (network start + monotonic elapsed time): they stay
    // inside the session window and never decrease, whatever the wall clock does.
    const elapsed = Math.min(Math.max(0, Math.floor(monotonicMs() - s.clockStart)), s.durationMs);
    s.taps.push({ x, y, t: s.startedAt + BigInt(elapsed) });
  }

  stop() {
    this.#alive();
    const s = this.#session;
    if (!s) return Promise.resolve();
    this.#session = null;
    clearTimeout(s.timer);
    const wasComputing = s.state === 'computing';
    s.state = 'ended';
    this.#closeEvents(s);
    // Submitting what was tapped closes the session on the network, so the next can_start() is not
    // held up until the network gives up on it.
    if (!wasComputing) return Promise.resolve();
    return this.#submit(s).then(() => undefined, () => undefined);
  }

  get_reward() {
    this.#alive();
    const timestamp = String(Date.now());
    const signature = toHex(signClaim(this.#seed, this.#address, timestamp));
    return this.#request('ClaimReward', {
      address: this.#address, publicKey: this.#publicKey, timestamp, signature,
    }).then(() => undefined);
  }

  get_miner_data() {
    this.#alive();
    return this.#request('MinerAccount', { address: this.#address }).then((data) => {
      const m = data.miner;
      if (!m) throw new Error(`miner ${this.#address} not found`);
      return new MinerAccountData(INTERNAL, {
        tap_sum: toU64(m.tapSum, 'tapSum'),
        tap_sum_5m: toU64(m.tapSum5m, 'tapSum5m'),
        epoch_start: toU64(m.epochStart, 'epochStart'),
        epoch_5m_start: toU64(m.epoch5mStart, 'epoch5mStart'),
      });
    });
  }

  free() {
    if (this.#freed) return;
    this.#freed = true;
    const s = this.#session;
    this.#session = null;
    if (s) {
      clearTimeout(s.timer);
      s.state = 'ended';
      this.#closeEvents(s);
    }
    this.#seed.fill(0);
  }

  async #finish(session) {
    if (session.state !== 'computing') return;
    session.state = 'submitting';
    try {
      const data = await this.#submit(session);
      const result = data.submitSessionRoot || data;
      if (result.accepted !== true && result.accepted !== false) throw new Error('malformed submit answer');
    } catch (e) {
      if (session.state === 'submitting') {
        session.state = 'ended';
        deliver(session, { action: 'submit_session_root', data: null, error: e && e.message ? e.message : String(e) });
      }
      return;
    }
    if (session.state === 'submitting') session.state = 'submitted';
  }

  #submit(session) {
    const root = merkleRoot(session.taps);
    const signature = toHex(signSession(this.#seed, session.id, session.nonce, root));
    const taps = session.taps.map((tap) => ({ x: tap.x, y: tap.y, t: tap.t.toString() }));
    return this.#request('SubmitSessionRoot', {
      sessionId: session.id, taps, root: toHex(root), signature,
    });
  }

  #openEvents(session) {
    const url = `${session.endpoint.replace(/^http/i, 'ws')}/graphql`;
    let socket;
    try {
      // Read at each open: the page may have swapped in a reconnecting implementation.
      const Socket = globalThis.WebSocket;
      socket = new Socket(url, SESSION_SUBPROTOCOL);
    } catch (e) {
      deliver(session, { action: 'subscription_error', data: null, error: e && e.message ? e.message : String(e) });
      return;
    }
    session.socket = socket;
    // A reconnecting socket fires onopen again on the same object: subscribe again each time; the
    // network replays the session's events and `seq` drops the ones already seen.
    socket.onopen = () => {
      socket.send(JSON.stringify({ type: 'connection_init', payload: {} }));
      socket.send(JSON.stringify({
        id: SUBSCRIPTION_ID,
        type: 'start',
        payload: { operationName: 'SessionEvents', query: Q.SessionEvents, variables: { sessionId: session.id } },
      }));
    };
    socket.onmessage = (ev) => this.#onSocketMessage(session, ev);
    // We detach these before closing the socket ourselves, and a reconnecting socket reports only when
    // it gives up: either one here means the session's events are lost.
    socket.onerror = () => this.#onSocketLost(session, socket, 'session event socket failed');
    socket.onclose = (ev) => this.#onSocketLost(session, socket,
      `session event socket closed (code ${ev && ev.code !== undefined ? ev.code : 'unknown'}${ev && ev.reason ? `: ${ev.reason}` : ''})`);
  }

  #onSocketLost(session, socket, why) {
    if (session.socket !== socket) return;
    session.socket = null;
    socket.onopen = null;
    socket.onmessage = null;
    socket.onerror = null;
    socket.onclose = null;
    if (session.state === 'ended') return;
    deliver(session, { action: 'subscription_error', data: null, error: why });
  }

  #onSocketMessage(session, ev) {
    if (session.socket === null) return;
    let msg;
    try {
      msg = JSON.parse(typeof ev.data === 'string' ? ev.data : textDecoder.decode(ev.data));
    } catch {
      return;
    }
    if (!msg || typeof msg !== 'object') return;
    if (msg.type === 'data') {
      const event = msg.payload && msg.payload.data ? msg.payload.data.sessionEvents : undefined;
      if (!event || typeof event !== 'object') return;
      if (typeof event.seq === 'number') {
        if (event.seq <= session.lastSeq) return;
        session.lastSeq = event.seq;
      }
      this.#track(session, event);
      deliver(session, event);
    } else if (msg.type === 'error') {
      const message = msg.payload && msg.payload.message ? String(msg.payload.message) : 'subscription error';
      deliver(session, { action: 'subscription_error', data: null, error: message });
    } else if (msg.type === 'complete') {
      this.#closeEvents(session);
    }
  }

  // The network may end a session on its own (overlap, time-out); taps stop being accepted then.
  #track(session, event) {
    if (event.action !== 'status_updated' || !event.data) return;
    const status = event.data.status;
    if ((status === 'removed' || status === 'finished') && session.state !== 'ended') {
      clearTimeout(session.timer);
      session.state = 'ended';
    }
  }

  #closeEvents(session) {
    const socket = session.socket;
    if (!socket) return;
    session.socket = null;
    socket.onopen = null;
    socket.onmessage = null;
    socket.onerror = null;
    socket.onclose = null;
    try {
      if (socket.readyState === WS_OPEN) socket.send(JSON.stringify({ id: SUBSCRIPTION_ID, type: 'stop' }));
      socket.close(1000, 'session over');
    } catch {
      // already closing
    }
  }
}

function deliver(session, event) {
  try {
    session.callback(event);
  } catch (e) {
    console.error('[quill-sdk] session event callback threw:', e);
  }
}

export class Wallet {
  #endpoints;
  #headers;
  #minGapMs;
  #nextSlot = 0;
  #freed = false;

  // archive_endpoints and app_id are accepted for the client's full configuration; the wallet queries
  // of this network version are answered by the live endpoints (then the API address).
  constructor(endpoints, archive_endpoints, api_address, app_id, api_token, rate_limit) {
    const list = checkEndpoints(endpoints, 'endpoints');
    if (archive_endpoints !== undefined && archive_endpoints !== null) {
      checkEndpoints(archive_endpoints, 'archive_endpoints');
    }
    if (typeof api_address === 'string' && api_address !== '') {
      const api = api_address.replace(/\/+$/, '');
      if (!list.includes(api)) list.push(api);
    }
    if (list.length === 0) throw new TypeError('Wallet needs at least one endpoint or an API address');
    if (app_id !== undefined && app_id !== null && typeof app_id !== 'string') {
      throw new TypeError('app_id must be a text');
    }
    this.#endpoints = list;
    this.#headers = typeof api_token === 'string' && api_token !== '' ? { Authorization: `Bearer ${api_token}` } : {};
    this.#minGapMs = typeof rate_limit === 'number' && rate_limit > 0 ? 1000 / rate_limit : 0;
  }

  #alive() {
    if (this.#freed) throw usedAfterFree('Wallet');
  }

  async #request(operationName, variables) {
    if (this.#minGapMs > 0) {
      const now = Date.now();
      const slot = Math.max(now, this.#nextSlot);
      this.#nextSlot = slot + this.#minGapMs;
      if (slot > now) await new Promise((resolve) => { setTimeout(resolve, slot - now); });
    }
    const { data } = await graphql(this.#endpoints, 0, operationName, Q[operationName], variables, this.#headers);
    return data;
  }

  get_multifactor_data_by_name(name) {
    this.#alive();
    checkText(name, 'name');
    return this.#request('MultifactorByName', { name }).then((data) => {
      const found = data.multifactor;
      return found && typeof found.address === 'string' ? new MultifactorData(found.address) : undefined;
    });
  }

  get_multifactor_balances(params) {
    this.#alive();
    const address = checkText(params ? params.multifactor_address : undefined, 'multifactor_address');
    return this.#request('MultifactorBalances', { address }).then((data) => {
      const raw = data.balances && data.balances.wobbletgame ? data.balances.wobbletgame : {};
      const map = {};
      for (const [key, value] of Object.entries(raw)) map[key] = String(value);
      return new MultifactorBalances(Object.freeze(map));
    });
  }

  free() {
    this.#freed = true;
  }
}

// ---- exported functions -----------------------------------------------------------------------

// The key pair does not depend on the app id; it is taken for the caller's records and checked only
// for being text. Exports are checked synchronously so an unwired module fails at the call.
export function gen_mining_keys(app_id) {
  requireWasm();
  return Promise.resolve().then(() => {
    if (typeof app_id !== 'string') throw new TypeError('app_id must be a text');
    const seed = crypto.getRandomValues(new Uint8Array(32));
    try {
      const pub = publicKeyOfSeed(seed);
      return new ResultOfGenMiningKeys(INTERNAL, toHex(pub), toHex(seed));
    } finally {
      seed.fill(0);
    }
  });
}

export async function get_miner_address_by_wallet_name(params) {
  const endpoints = clientEndpoints(params);
  const walletName = checkText(params.wallet_name, 'wallet_name');
  const { data } = await graphql(endpoints, 0, 'MinerAddressByWalletName', Q.MinerAddressByWalletName,
    { walletName });
  return checkAddress(data.minerAddress);
}

// Resolves when the mining key is registered on the miner for the app; rejects with exit code 402
// while it is not.
export async function ensure_mining_keys_propagated(params) {
  const endpoints = clientEndpoints(params);
  await checkKeysPropagated(endpoints, 0, checkAddress(params.address),
    checkKeyHex(params.public_key, 'public_key'), checkText(params.app_id, 'app_id'));
}

// Proves a wallet-scoped write to the application server: "tapquarry-write-v1:" method ":" target
// ":" hex SHA-256 of the body ":" timestamp, signed with the mining key. `target` is the request's
// path and query as sent. Answers the three header values; the seed is wiped before returning.
export function sign_wallet_write(params) {
  requireWasm();
  const method = checkText(params && params.method, 'method').toUpperCase();
  const target = checkText(params.target, 'target');
  if (!target.startsWith('/')) throw new TypeError('target must be a path starting with "/"');
  const body = params.body === undefined || params.body === null ? '' : params.body;
  if (typeof body !== 'string') throw new TypeError('body must be a text');
  const seed = fromHex(checkKeyHex(params.secret, 'secret'));
  try {
    const timestamp = nextWriteTimestamp();
    const digest = sha256Hex(textEncoder.encode(body));
    const message = textEncoder.encode(`tapquarry-write-v1:${method}:${target}:${digest}:${timestamp}`);
    return {
      public_key: toHex(publicKeyOfSeed(seed)),
      timestamp,
      signature: toHex(signMessage(seed, message)),
    };
  } finally {
    seed.fill(0);
  }
}

// ---- initialisation ---------------------------------------------------------------------------

function finishInit(instance) {
  const exports = instance.exports;
  const missing = REQUIRED_EXPORTS.filter((name) => !(name in exports));
  if (missing.length > 0) throw new Error(`quill_sdk_bg.wasm lacks exports: ${missing.join(', ')}`);
  if (typeof exports._initialize === 'function') exports._initialize();
  wasm = exports;
  return wasm;
}

async function instantiate(source) {
  if (typeof Response === 'function' && source instanceof Response) {
    if (!source.ok) throw new Error(`failed to fetch quill_sdk_bg.wasm: HTTP ${source.status}`);
    const type = source.headers.get('Content-Type') || '';
    if (typeof WebAssembly.instantiateStreaming === 'function' && type.startsWith('application/wasm')) {
      return (await WebAssembly.instantiateStreaming(source, {})).instance;
    }
    return (await WebAssembly.instantiate(await source.arrayBuffer(), {})).instance;
  }
  if (source instanceof WebAssembly.Module) return WebAssembly.instantiate(source, {});
  return (await WebAssembly.instantiate(source, {})).instance;
}

function initSync(module) {
  if (wasm !== undefined) return wasm;
  let source = module;
  if (source !== null && typeof source === 'object' && Object.getPrototypeOf(source) === Object.prototype) {
    source = source.module;
  }
  const compiled = source instanceof WebAssembly.Module ? source : new WebAssembly.Module(source);
  return finishInit(new WebAssembly.Instance(compiled, {}));
}

async function __wbg_init(module_or_path) {
  if (wasm !== undefined) return wasm;
  if (wasmLoading !== undefined) return wasmLoading;
  let source = module_or_path;
  if (source !== null && typeof source === 'object' && Object.getPrototypeOf(source) === Object.prototype) {
    source = source.module_or_path;
  }
  if (source === undefined || source === null) source = new URL('quill_sdk_bg.wasm', import.meta.url);
  wasmLoading = (async () => {
    let input = await source;
    if (typeof input === 'string' || input instanceof URL
      || (typeof Request === 'function' && input instanceof Request)) {
      input = await fetch(input);
    }
    return finishInit(await instantiate(input));
  })();
  try {
    return await wasmLoading;
  } finally {
    wasmLoading = undefined;
  }
}

export { initSync };
export default __wbg_init;
