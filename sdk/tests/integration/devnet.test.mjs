// The built SDK against a live devnet: keys, wallet link approval, sessions, counters, rewards.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startDevnet } from './support/devnet.mjs';
import { reconnectingSocketClass } from './support/reconnecting-socket.mjs';
import { initialisedSdk, isContractRefusal, sleep, waitFor } from './support/sdk.mjs';

const APP_ID = `0x${'0'.repeat(63)}7`;
const UNREACHABLE = 'http://127.0.0.1:1'; // nothing listens there: the SDK must move on
const SESSION_MS = 1500;

if (typeof globalThis.WebSocket !== 'function') {
  throw new Error('no WebSocket global: run node with --experimental-websocket');
}
const NativeWebSocket = globalThis.WebSocket;

let devnet;
let sdk;
const endpoints = () => [UNREACHABLE, devnet.base];
const clientConfig = () => ({ network: { endpoints: endpoints() } });

before(async () => {
  devnet = await startDevnet(['--epoch-seconds', '30', '--cooldown-ms', '200']);
  sdk = await initialisedSdk();
});
after(async () => {
  globalThis.WebSocket = NativeWebSocket;
  await devnet?.stop();
});

async function keyPair() {
  const result = await sdk.gen_mining_keys(APP_ID);
  const pair = { public: result.public, secret: result.secret };
  result.free();
  return pair;
}

async function approvedMiner(t, walletName, publicKey = undefined, secretKey = undefined) {
  const keys = await keyPair();
  const pub = publicKey ?? keys.public;
  const address = await sdk.get_miner_address_by_wallet_name({ client_config: clientConfig(), wallet_name: walletName });
  await devnet.admin('/devnet/approve', { walletName, publicKey: pub, appId: APP_ID });
  const miner = await sdk.Miner.new(endpoints(), APP_ID, address, pub, secretKey ?? keys.secret);
  t.after(() => miner.free());
  return { miner, address, keys };
}

// Runs one session with the given taps and answers the events it produced up to its end.
async function runSession(miner, taps, { onComputing } = {}) {
  const events = [];
  await miner.start(SESSION_MS, (event) => events.push(event));
  await waitFor(() => events.some((e) => e.action === 'status_updated' && e.data.status === 'computing'), { what: 'computing' });
  for (const [x, y] of taps) {
    miner.add_tap(x, y);
    await sleep(20);
  }
  await onComputing?.();
  await waitFor(() => events.some((e) => e.action === 'status_updated' && e.data.status === 'finished'),
    { timeoutMs: SESSION_MS + 10000, what: `the session's end (events so far: ${JSON.stringify(events)})` });
  return events;
}

describe('SDK against devnet', () => {
  test('an unknown wallet name is reported as not active', async () => {
    await assert.rejects(
      sdk.get_miner_address_by_wallet_name({ client_config: clientConfig(), wallet_name: 'nobody-here' }),
      /is not active/);
  });

  test('approved keys mine: session accepted, counters grow, reward claimed into the wallet', async (t) => {
    const keys = await keyPair();
    const address = await sdk.get_miner_address_by_wallet_name({ client_config: clientConfig(), wallet_name: 'alice' });
    assert.match(address, /^0:[0-9a-f]{64}$/i);

    const early = await sdk.Miner.new(endpoints(), APP_ID, address, keys.public, keys.secret).then(() => null, (e) => e);
    assert.ok(early && isContractRefusal(early.message, [402]), `unregistered key: ${early?.message}`);

    await devnet.admin('/devnet/approve', { walletName: 'alice', publicKey: keys.public, appId: APP_ID });
    await sdk.ensure_mining_keys_propagated({ client_config: clientConfig(), address, public_key: keys.public, app_id: APP_ID });
    const miner = await sdk.Miner.new(endpoints(), APP_ID, address, keys.public, keys.secret);
    t.after(() => miner.free());

    const before = await miner.get_miner_data();
    const [sumBefore] = [before.tap_sum];
    before.free();
    assert.equal(await miner.can_start(), true);
    const startedAt = Date.now();
    const events = await runSession(miner, [[100, 120], [120, 150], [150, 199], [101, 121], [180, 130]]);
    const accepted = events.find((e) => e.action === 'session_accepted');
    assert.ok(accepted, JSON.stringify(events));
    assert.equal(accepted.data.credited, 5);
    assert.deepEqual(events.map((e) => e.data.status ?? e.action),
      ['computing', 'submitting', 'session_accepted', 'finished']);

    const after = await miner.get_miner_data();
    assert.equal(after.tap_sum, sumBefore + 5n);
    if (after.epoch_5m_start * 1000n <= BigInt(startedAt)) assert.ok(after.tap_sum_5m >= 5n);
    assert.equal(typeof after.epoch_start, 'bigint');
    after.free();

    const wallet = new sdk.Wallet([devnet.base], [devnet.base], devnet.base, APP_ID, null, null);
    t.after(() => wallet.free());
    const found = await wallet.get_multifactor_data_by_name('alice');
    const balance = async () => {
      const b = await wallet.get_multifactor_balances({ multifactor_address: found.address });
      const value = BigInt(b.wobbletgame['1']);
      b.free();
      return value;
    };
    const liquidBefore = await balance();
    await miner.get_reward();
    assert.equal(await balance(), liquidBefore + 5n * 1000000n);

    // A claim right after, with nothing new accrued (a session-end claim, then a reward tick), is not
    // refused as too frequent: it pays nothing.
    await miner.get_reward();
    assert.equal(await balance(), liquidBefore + 5n * 1000000n);
    found.free();
  });

  // Such a miner could only sign sessions the network rejects (devnet's contract tests cover that).
  test('a secret that does not belong to the registered key is refused when the miner is built', async (t) => {
    const registered = await keyPair();
    const other = await keyPair();
    await assert.rejects(approvedMiner(t, 'bob', registered.public, other.secret), /does not belong to the secret key/);
  });

  test('a wallet-scoped write signed through the SDK is taken once; unsigned or replayed it is refused', async (t) => {
    const walletName = 'sdk-writer';
    await devnet.admin('/devnet/wallets', { name: walletName });
    const { keys } = await approvedMiner(t, walletName);
    const target = '/api/hours/daily-login';
    const body = JSON.stringify({ wallet: walletName });
    const post = async (headers) => {
      const res = await fetch(`${devnet.base}${target}`, {
        method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body,
      });
      return { status: res.status, json: await res.json() };
    };
    assert.equal((await post({})).json.code, 'signature_required');
    const proof = sdk.sign_wallet_write({ secret: keys.secret, method: 'post', target, body });
    assert.equal(proof.public_key, keys.public);
    const headers = {
      'X-Tapquarry-Key': proof.public_key,
      'X-Tapquarry-Timestamp': proof.timestamp,
      'X-Tapquarry-Signature': proof.signature,
    };
    const first = await post(headers);
    assert.equal(first.status, 200, JSON.stringify(first.json));
    assert.equal(first.json.alreadyClaimedToday, false);
    assert.equal((await post(headers)).json.code, 'signature_replayed');
    const next = sdk.sign_wallet_write({ secret: keys.secret, method: 'POST', target, body });
    assert.ok(BigInt(next.timestamp) > BigInt(proof.timestamp), 'each proof gets a newer timestamp');
  });

  test('a socket lost around the submission is survived when the caller reconnects it', async (t) => {
    // Reconnecting only after the result is due means the acceptance is produced while disconnected.
    const Reconnecting = reconnectingSocketClass(NativeWebSocket, { delayMs: SESSION_MS + 500 });
    globalThis.WebSocket = Reconnecting;
    t.after(() => { globalThis.WebSocket = NativeWebSocket; });
    const { miner } = await approvedMiner(t, 'demo');
    const events = await runSession(miner, [[120, 140], [121, 141], [122, 142]], {
      onComputing: async () => { Reconnecting.instances[0].drop(); },
    });
    const socket = Reconnecting.instances[0];
    assert.ok(socket.opens >= 2, 'the socket was reopened');
    const seqs = events.map((e) => e.seq);
    assert.deepEqual(seqs, [...seqs].sort((a, b) => a - b), 'events arrive once, in order');
    assert.equal(new Set(seqs).size, seqs.length);
    const accepted = events.find((e) => e.action === 'session_accepted');
    assert.ok(accepted, JSON.stringify(events));
    assert.equal(accepted.data.credited, 3);
  });
});
