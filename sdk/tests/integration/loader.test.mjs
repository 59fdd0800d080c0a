// The UI does not import the glue as a module: it rewrites the script into a function body and
// evaluates that. These tests apply the same text rules to the built glue.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { glueSource, wasmBytes } from './support/sdk.mjs';
import { ADDRESS, FakeSocket, fakeNetwork, installFakes, minerHandlers } from './support/fake-network.mjs';

const SCRIPT_URL = 'http://127.0.0.1:8787/quill-sdk-v2/quill_sdk.js?v=1.6.32';
const MEMBERS = ['GraphqlBlockData', 'Miner', 'MinerAccountData', 'ResultOfGenMiningKeys', 'Wallet',
  'ensure_mining_keys_propagated', 'gen_mining_keys', 'get_miner_address_by_wallet_name', 'initSync'];

function asFunctionBody(source, scriptUrl) {
  const body = source
    .replace(/^export (?=(?:class|function|async function|const|let|var)\b)/gm, '')
    .replace(/^export\s*\{[^}]*\};?\s*$/gm, '')
    .replace(/^export default [\w$]+;?\s*$/gm, '')
    .replace(/import\.meta\.url/g, JSON.stringify(scriptUrl));
  return `${body}\nreturn { ${MEMBERS.join(', ')}, default: __wbg_init };\n`;
}

const evaluate = () => new Function(asFunctionBody(glueSource(), SCRIPT_URL))();

test('the rewritten glue evaluates to every binding member and keeps no module syntax', () => {
  const body = asFunctionBody(glueSource(), SCRIPT_URL);
  assert.doesNotMatch(body, /^\s*(export|import)\b/m);
  assert.doesNotMatch(body, /import\.meta/);
  const sdk = new Function(body)();
  for (const name of [...MEMBERS, 'default']) assert.equal(typeof sdk[name], 'function', name);
});

test('its initialiser returns the wasm exports and the loader\'s probe passes', async () => {
  const sdk = evaluate();
  const exports = await sdk.default(wasmBytes());
  assert.ok(exports && typeof exports.qs_merkle_root === 'function');
  const keys = await sdk.gen_mining_keys(`0x${'0'.repeat(64)}`);
  assert.match(keys.public, /^[0-9a-f]{64}$/);
  keys.free();
});

test('without an argument its initialiser fetches the module next to the script address', async (t) => {
  const sdk = evaluate();
  const fetched = [];
  const saved = globalThis.fetch;
  globalThis.fetch = async (url) => {
    fetched.push(String(url));
    return new Response(wasmBytes(), { headers: { 'Content-Type': 'application/wasm' } });
  };
  t.after(() => { globalThis.fetch = saved; });
  assert.ok(await sdk.default());
  assert.deepEqual(fetched, ['http://127.0.0.1:8787/quill-sdk-v2/quill_sdk_bg.wasm']);
});

test('sockets come from the WebSocket installed when the session starts, not when the glue was evaluated', async (t) => {
  const sdk = evaluate();
  await sdk.default(wasmBytes());
  const keys = await sdk.gen_mining_keys('0x07');
  installFakes(t, fakeNetwork(minerHandlers()));
  const miner = await sdk.Miner.new(['http://127.0.0.1:8787'], '0x07', ADDRESS, keys.public, keys.secret);
  t.after(() => miner.free());
  await miner.start(10000, () => {});
  assert.equal(FakeSocket.instances.length, 1);
  assert.equal(FakeSocket.instances[0].url, 'ws://127.0.0.1:8787/graphql');
});
