// The glue against a scripted network and the real wasm module.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  claimMessage, startMessage, freshSdk, gluePath, initialisedSdk, isContractRefusal, publicKeyOfSecret, sessionMessage,
  sessionRoot, signatureValid, sleep, waitFor, wasmBytes,
} from './support/sdk.mjs';
import { ADDRESS, FakeSocket, fakeNetwork, installFakes, minerHandlers } from './support/fake-network.mjs';

const APP_ID = `0x${'0'.repeat(63)}7`;
const EP = ['http://node-a.test', 'http://node-b.test'];
const clientConfig = (endpoints = EP) => ({ network: { endpoints } });

async function newKeys(sdk) {
  const keys = await sdk.gen_mining_keys(APP_ID);
  const pair = { public: keys.public, secret: keys.secret };
  keys.free();
  return pair;
}

async function setup(t, overrides) {
  const sdk = await initialisedSdk();
  const net = fakeNetwork(minerHandlers(overrides));
  installFakes(t, net);
  const keys = await newKeys(sdk);
  const miner = await sdk.Miner.new(EP, APP_ID, ADDRESS, keys.public, keys.secret);
  t.after(() => miner.free());
  return { sdk, net, keys, miner };
}

describe('initialisation', () => {
  test('calls before initialisation throw a TypeError that names undefined exports', async () => {
    const sdk = await freshSdk();
    assert.throws(() => sdk.gen_mining_keys(APP_ID), (e) => e instanceof TypeError && e.message.includes('undefined'));
  });

  const inputs = {
    'module bytes': () => wasmBytes(),
    '{ module_or_path }': () => ({ module_or_path: wasmBytes() }),
    'a Response': () => new Response(wasmBytes(), { headers: { 'Content-Type': 'application/wasm' } }),
    'a compiled module': () => new WebAssembly.Module(wasmBytes()),
  };
  for (const [name, input] of Object.entries(inputs)) {
    test(`the initialiser accepts ${name} and returns the wasm exports`, async () => {
      const sdk = await freshSdk();
      const exports = await sdk.default(input());
      assert.equal(typeof exports.qs_alloc, 'function');
      assert.equal(await sdk.default(input()), exports, 'a second call returns the same exports');
      const keys = await sdk.gen_mining_keys(APP_ID);
      assert.match(keys.public, /^[0-9a-f]{64}$/);
    });
  }

  test('without an argument the initialiser fetches the module next to the script', async (t) => {
    const sdk = await freshSdk();
    const fetched = [];
    const saved = globalThis.fetch;
    globalThis.fetch = async (url) => {
      fetched.push(String(url));
      return new Response(wasmBytes(), { headers: { 'Content-Type': 'application/octet-stream' } });
    };
    t.after(() => { globalThis.fetch = saved; });
    assert.ok(await sdk.default());
    assert.deepEqual(fetched, [new URL('quill_sdk_bg.wasm', pathToFileURL(gluePath)).href]);
  });

  test('a failed module fetch rejects with its status, and a later call can still succeed', async () => {
    const sdk = await freshSdk();
    await assert.rejects(sdk.default(new Response('missing', { status: 404 })), /404/);
    assert.ok(await sdk.default(wasmBytes()));
  });

  test('initSync accepts { module } or bytes', async () => {
    for (const input of [{ module: wasmBytes() }, wasmBytes()]) {
      const sdk = await freshSdk();
      assert.equal(typeof sdk.initSync(input).qs_sign, 'function');
      assert.ok((await sdk.gen_mining_keys(APP_ID)).public);
    }
  });
});

describe('mining keys', () => {
  test('each call gives a new Ed25519 pair whose public key belongs to the secret', async () => {
    const sdk = await initialisedSdk();
    const a = await newKeys(sdk);
    const b = await newKeys(sdk);
    assert.notEqual(a.secret, b.secret);
    for (const pair of [a, b]) {
      assert.match(pair.secret, /^[0-9a-f]{64}$/);
      assert.equal(pair.public, publicKeyOfSecret(pair.secret));
    }
  });

  test('the loader\'s zero app id probe works, and a freed result refuses to be read', async () => {
    const sdk = await initialisedSdk();
    const keys = await sdk.gen_mining_keys(`0x${'0'.repeat(64)}`);
    keys.free();
    assert.throws(() => keys.secret, /freed/);
    keys.free();
  });
});

describe('network requests', () => {
  test('the miner address of a wallet comes from the first endpoint that answers', async (t) => {
    const sdk = await initialisedSdk();
    const net = fakeNetwork({
      MinerAddressByWalletName: (v) => (v.walletName === 'alice'
        ? { data: { minerAddress: ADDRESS } }
        : { errors: [{ message: `wallet ${v.walletName} is not active` }] }),
    });
    installFakes(t, net);
    net.down.add(EP[0]);
    const params = (wallet_name) => ({ client_config: clientConfig(), wallet_name });
    assert.equal(await sdk.get_miner_address_by_wallet_name(params('alice')), ADDRESS);
    assert.deepEqual(net.calls.map((c) => c.endpoint), EP);
    await assert.rejects(sdk.get_miner_address_by_wallet_name(params('nobody')), /wallet nobody is not active/);
  });

  test('when no endpoint can be reached the rejection says so', async (t) => {
    const sdk = await initialisedSdk();
    const net = fakeNetwork({});
    installFakes(t, net);
    EP.forEach((e) => net.down.add(e));
    await assert.rejects(
      sdk.get_miner_address_by_wallet_name({ client_config: clientConfig(), wallet_name: 'alice' }),
      (e) => e.network === true && /network error/.test(e.message) && e.message.includes(EP[1]));
  });

  test('a server error without an answer counts as an unreachable endpoint', async (t) => {
    const sdk = await initialisedSdk();
    const net = fakeNetwork({
      MinerAddressByWalletName: (v, call) => (call.endpoint === EP[0]
        ? { status: 502, body: 'bad gateway' } : { data: { minerAddress: ADDRESS } }),
    });
    installFakes(t, net);
    assert.equal(await sdk.get_miner_address_by_wallet_name({ client_config: clientConfig(), wallet_name: 'a' }), ADDRESS);
  });

  test('refusals and rate limits keep the texts the engine classifies by', async (t) => {
    let answer;
    const { miner } = await setup(t, { ClaimReward: () => answer });
    const cases = [
      { answer: { errors: [{ message: 'reward claim refused', extensions: { exit_code: 52 } }] }, refusal: true, code: 52 },
      { answer: { errors: [{ message: 'key not registered', extensions: { exit_code: 402 } }] }, refusal: true, code: 402 },
      { answer: { errors: [{ message: 'session already running', extensions: { exit_code: 60 } }] }, refusal: false, code: 60 },
      { answer: { status: 429, body: { errors: [{ message: '429 Too Many Requests: rate limit exceeded' }] } }, rate: true },
      { answer: { status: 429, body: '' }, rate: true },
    ];
    for (const c of cases) {
      answer = c.answer;
      const err = await miner.get_reward().then(() => assert.fail('claim should fail'), (e) => e);
      assert.equal(isContractRefusal(err.message), c.refusal === true, err.message);
      if (c.code) assert.equal(err.exit_code, c.code);
      assert.equal(err.message.includes('429'), c.rate === true, err.message);
    }
  });

  test('a miner keeps using the endpoint that last answered', async (t) => {
    const { net, miner } = await setup(t, { MinerAccount: () => ({ data: { miner: { tapSum: '1', tapSum5m: '1', epochStart: '1', epoch5mStart: '1' } } }) });
    net.down.add(EP[0]);
    (await miner.get_miner_data()).free();
    net.down.delete(EP[0]);
    net.calls.length = 0;
    (await miner.get_miner_data()).free();
    assert.deepEqual(net.calls.map((c) => c.endpoint), [EP[1]]);
  });
});

describe('Miner', () => {
  test('Miner.new refuses a key the miner has not registered, with exit code 402', async (t) => {
    const sdk = await initialisedSdk();
    const net = fakeNetwork({ MiningKeysPropagated: (v) => ({ data: { propagated: v.publicKey === good.public } }) });
    installFakes(t, net);
    const good = await newKeys(sdk);
    const other = await newKeys(sdk);
    const err = await sdk.Miner.new(EP, APP_ID, ADDRESS, other.public, other.secret).then(() => null, (e) => e);
    assert.ok(err && isContractRefusal(err.message, [402]), err && err.message);
    assert.deepEqual(net.calls[0].variables, { address: ADDRESS, publicKey: other.public, appId: APP_ID });
    await assert.rejects(sdk.ensure_mining_keys_propagated({ client_config: clientConfig(), address: ADDRESS, public_key: other.public, app_id: APP_ID }), /exit_code/);
    await sdk.ensure_mining_keys_propagated({ client_config: clientConfig(), address: ADDRESS, public_key: good.public, app_id: APP_ID });
    (await sdk.Miner.new(EP, APP_ID, ADDRESS, good.public, good.secret)).free();
    await assert.rejects(sdk.Miner.new(EP, APP_ID, '0:123', good.public, good.secret), /address/);
  });

  test('Miner.new refuses a public key that does not belong to the secret, before asking the network', async (t) => {
    const sdk = await initialisedSdk();
    const net = fakeNetwork(minerHandlers());
    installFakes(t, net);
    const mine = await newKeys(sdk);
    const other = await newKeys(sdk);
    await assert.rejects(sdk.Miner.new(EP, APP_ID, ADDRESS, other.public, mine.secret),
      /public key does not belong to the secret key/);
    assert.equal(net.calls.length, 0);
    (await sdk.Miner.new(EP, APP_ID, ADDRESS, mine.public.toUpperCase(), mine.secret)).free();
  });

  const losses = {
    'an error, then the close': { error: true },
    'a close alone': { error: false, code: 1011, reason: 'server going away' },
  };
  for (const [name, loss] of Object.entries(losses)) {
    test(`an event socket lost to ${name} is reported once as subscription_error`, async (t) => {
      const { miner } = await setup(t);
      const events = [];
      await miner.start(10000, (e) => events.push(e));
      const socket = FakeSocket.instances[0];
      socket.open();
      socket.lose(loss);
      assert.equal(events.length, 1);
      assert.equal(events[0].action, 'subscription_error');
      assert.match(events[0].error, loss.error ? /socket failed/ : /closed \(code 1011: server going away\)/);
      socket.lose(loss);
      assert.equal(events.length, 1);
      await miner.stop();
    });
  }

  test('a socket that closes after the session ended, or after stop(), reports nothing', async (t) => {
    const { miner } = await setup(t);
    const events = [];
    await miner.start(10000, (e) => events.push(e));
    const first = FakeSocket.instances[0];
    first.open();
    first.event({ seq: 1, action: 'status_updated', data: { status: 'finished' }, error: null });
    first.lose();
    await miner.stop();
    await miner.start(10000, (e) => events.push(e));
    const second = FakeSocket.instances[1];
    second.open();
    const { onerror, onclose } = second;
    await miner.stop();
    onerror?.({ type: 'error' });
    onclose?.({ code: 1000 });
    assert.deepEqual(events.map((e) => e.action), ['status_updated']);
  });

  test('a session subscribes to its events, takes taps, and submits a root signed with the mining key', async (t) => {
    const { net, keys, miner } = await setup(t);
    const events = [];
    assert.throws(() => miner.add_tap(1, 1), /no mining session/);
    await miner.start(150, (e) => events.push(e));
    const socket = FakeSocket.instances[0];
    assert.equal(socket.url, 'ws://node-a.test/graphql');
    assert.equal(socket.protocol, 'graphql-ws');
    socket.open();
    assert.deepEqual(socket.sent.map((m) => m.type), ['connection_init', 'start']);
    assert.equal(socket.sent[1].payload.variables.sessionId, 's-1');
    socket.event({ seq: 1, action: 'status_updated', data: { status: 'computing' }, error: null });
    miner.add_tap(100, 120);
    miner.add_tap(-5, 2147483647);
    miner.add_tap(150, 199);
    assert.throws(() => miner.add_tap(1.5, 2), TypeError);
    assert.equal(await miner.can_start(), false);
    assert.equal(net.of('CanStartSession').length, 0, 'a computing session answers locally');

    const [submit] = await waitFor(() => net.of('SubmitSessionRoot').length && net.of('SubmitSessionRoot'), { what: 'submission' });
    const { taps, root, signature, sessionId } = submit.variables;
    assert.deepEqual(taps.map(({ x, y }) => [x, y]), [[100, 120], [-5, 2147483647], [150, 199]]);
    const times = taps.map((tap) => BigInt(tap.t));
    assert.ok(times.every((v, i) => i === 0 || v >= times[i - 1]), 'tap times never decrease');
    assert.ok(taps.every((tap) => typeof tap.t === 'string'), 'tap times travel as decimal text');
    assert.equal(root, sessionRoot(taps).toString('hex'));
    assert.ok(signatureValid(keys.public, sessionMessage(sessionId, '0123456789abcdef0123456789abcdef', root), signature));
    assert.throws(() => miner.add_tap(1, 1), /no mining session/);

    socket.event({ seq: 2, action: 'status_updated', data: { status: 'submitting' }, error: null });
    socket.drop();
    socket.open();
    assert.deepEqual(socket.sent.map((m) => m.type), ['connection_init', 'start', 'connection_init', 'start'], 'resubscribes on every open');
    for (const seq of [1, 2]) socket.event({ seq, action: 'status_updated', data: { status: 'replayed' }, error: null });
    socket.event({ seq: 3, action: 'session_accepted', data: { credited: 3, tap_sum_5m: '3' }, error: null });
    socket.event({ seq: 4, action: 'status_updated', data: { status: 'finished' }, error: null });
    socket.push({ id: '1', type: 'complete' });
    assert.deepEqual(events.map((e) => e.data.status ?? e.action), ['computing', 'submitting', 'session_accepted', 'finished']);
    assert.ok(socket.closed, 'the socket is closed after the last event');
  });

  test('tap times lie inside the session window the network gave', async (t) => {
    const startedAt = Date.now() + 60000; // a network clock well ahead of ours
    const { net, miner } = await setup(t, {
      StartSession: () => ({ data: { sessionId: 's', nonce: 'ab', startedAt: String(startedAt), endsAt: String(startedAt + 80), maxTaps: 2 } }),
    });
    await miner.start(80, () => {});
    miner.add_tap(1, 1);
    miner.add_tap(2, 2);
    assert.throws(() => miner.add_tap(3, 3), /tap limit/);
    const [submit] = await waitFor(() => net.of('SubmitSessionRoot').length && net.of('SubmitSessionRoot'));
    for (const tap of submit.variables.taps) {
      assert.ok(BigInt(tap.t) >= BigInt(startedAt) && BigInt(tap.t) <= BigInt(startedAt + 80), tap.t);
    }
  });

  test('a submission that cannot be delivered is reported as a submit_session_root error', async (t) => {
    const { net, miner } = await setup(t);
    const events = [];
    await miner.start(40, (e) => events.push(e));
    EP.forEach((e) => net.down.add(e));
    const failure = await waitFor(() => events.find((e) => e.action === 'submit_session_root'));
    assert.match(failure.error, /network error/);
  });

  test('a session the network removes takes no more taps and is not submitted', async (t) => {
    const { net, miner } = await setup(t);
    const events = [];
    await miner.start(60, (e) => events.push(e));
    const socket = FakeSocket.instances[0];
    socket.open();
    socket.event({ seq: 1, action: 'status_updated', data: { status: 'removed', miner_state_corrupted: true }, error: null });
    assert.equal(events[0].data.miner_state_corrupted, true);
    assert.throws(() => miner.add_tap(1, 1), /no mining session/);
    await sleep(120);
    assert.equal(net.of('SubmitSessionRoot').length, 0);
  });

  test('stop() submits the taps so far, closes the socket and silences the session', async (t) => {
    const { net, miner } = await setup(t);
    const events = [];
    await miner.stop();
    await miner.start(10000, (e) => events.push(e));
    const socket = FakeSocket.instances[0];
    socket.open();
    miner.add_tap(7, 8);
    await miner.stop();
    assert.deepEqual(net.of('SubmitSessionRoot')[0].variables.taps.map((tap) => tap.x), [7]);
    assert.ok(socket.closed);
    socket.event({ seq: 1, action: 'session_accepted', data: { credited: 1, tap_sum_5m: '1' }, error: null });
    assert.deepEqual(events, []);
    assert.throws(() => miner.add_tap(1, 1), /no mining session/);
    await assert.rejects(miner.start(10000, () => {}).then(() => miner.start(10000, () => {})), /already running/);
  });

  test('counters arrive as exact 64-bit integers', async (t) => {
    const { miner } = await setup(t, {
      MinerAccount: () => ({ data: { miner: { tapSum: '18446744073709551615', tapSum5m: '70', epochStart: '1734260000', epoch5mStart: '9007199254740993' } } }),
    });
    const data = await miner.get_miner_data();
    assert.deepEqual([data.tap_sum, data.tap_sum_5m, data.epoch_start, data.epoch_5m_start],
      [18446744073709551615n, 70n, 1734260000n, 9007199254740993n]);
    data.free();
    assert.throws(() => data.tap_sum, /freed/);
  });

  test('a reward claim is signed with the mining key over address and timestamp', async (t) => {
    const { net, keys, miner } = await setup(t, { ClaimReward: () => ({ data: { claimed: '5', liquid: '5' } }) });
    await miner.get_reward();
    const { address, publicKey, timestamp, signature } = net.of('ClaimReward')[0].variables;
    assert.equal(address, ADDRESS);
    assert.equal(publicKey, keys.public);
    assert.ok(Math.abs(Number(timestamp) - Date.now()) < 5000);
    assert.ok(signatureValid(keys.public, claimMessage(address, timestamp), signature));
  });

  test('a session start is signed with the mining key over address, app, duration and a fresh timestamp', async (t) => {
    const { net, keys, miner } = await setup(t);
    await miner.start(10000, () => {});
    const { address, publicKey, appId, durationMs, timestamp, signature } = net.of('StartSession')[0].variables;
    assert.equal(address, ADDRESS);
    assert.equal(publicKey, keys.public);
    assert.equal(durationMs, 10000);
    assert.ok(Math.abs(Number(timestamp) - Date.now()) < 5000);
    assert.ok(signatureValid(keys.public, startMessage(address, appId, durationMs, timestamp), signature));
    await miner.stop();
  });

  test('a freed miner refuses every call and closes its session socket', async (t) => {
    const { miner } = await setup(t);
    await miner.start(10000, () => {});
    miner.free();
    assert.ok(FakeSocket.instances[0].closed);
    for (const call of [() => miner.can_start(), () => miner.add_tap(1, 1), () => miner.get_reward(), () => miner.get_miner_data(), () => miner.stop()]) {
      assert.throws(call, /Miner: object has been freed/);
    }
    miner.free();
  });
});

describe('Wallet', () => {
  test('finds a wallet by name and reads its TORQ balance', async (t) => {
    const sdk = await initialisedSdk();
    const net = fakeNetwork({
      MultifactorByName: (v) => ({ data: { multifactor: v.name === 'alice' ? { address: ADDRESS } : null } }),
      MultifactorBalances: () => ({ data: { balances: { wobbletgame: { 1: '2500000000' } } } }),
    });
    installFakes(t, net);
    const wallet = new sdk.Wallet([EP[1]], [EP[0]], EP[0], APP_ID, null, null);
    assert.equal(await wallet.get_multifactor_data_by_name('nobody'), undefined);
    const found = await wallet.get_multifactor_data_by_name('alice');
    const balances = await wallet.get_multifactor_balances({ multifactor_address: found.address });
    assert.equal(balances.wobbletgame['1'], '2500000000');
    assert.equal(net.of('MultifactorBalances')[0].variables.address, ADDRESS);
    assert.deepEqual(net.calls.map((c) => c.endpoint), [EP[1], EP[1], EP[1]]);
    net.down.add(EP[1]);
    assert.ok(await wallet.get_multifactor_data_by_name('alice'), 'the API address stands in for the endpoints');
    for (const obj of [found, balances, wallet]) obj.free();
    assert.throws(() => wallet.get_multifactor_data_by_name('alice'), /freed/);
  });
});
