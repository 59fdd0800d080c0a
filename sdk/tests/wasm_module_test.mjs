// Loads the built wasm module in Node and checks it against the same RFC 8032 table as the native
// tests, and against Node's own crypto (OpenSSL) for keys, signatures, hashes and session roots.
// Usage: node wasm_module_test.mjs <quill_sdk_bg.wasm> [<dist dir>]
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const wasmPath = process.argv[2];
assert.ok(wasmPath, 'usage: node wasm_module_test.mjs <module.wasm>');
const module = new WebAssembly.Module(readFileSync(wasmPath));

const failures = [];
function check(name, fn) {
  try {
    fn();
    console.log(`ok   ${name}`);
  } catch (err) {
    failures.push(name);
    console.log(`FAIL ${name}\n     ${err.message.split('\n').join('\n     ')}`);
  }
}

const abi = ['qs_alloc', 'qs_free', 'qs_keypair_from_seed', 'qs_sign', 'qs_verify', 'qs_sha256', 'qs_sha512',
  'qs_hmac_sha256', 'qs_merkle_root', 'qs_sign_session', 'qs_sign_claim', 'qs_sign_start'];

check('imports nothing', () => assert.deepEqual(WebAssembly.Module.imports(module), []));
check('exports memory, _initialize and the ABI', () => {
  const exported = new Map(WebAssembly.Module.exports(module).map((e) => [e.name, e.kind]));
  assert.equal(exported.get('memory'), 'memory');
  assert.equal(exported.get('_initialize'), 'function');
  for (const name of abi) assert.equal(exported.get(name), 'function', name);
});

const instance = new WebAssembly.Instance(module, {});
const x = instance.exports;
x._initialize();

const hex = (bytes) => Buffer.from(bytes).toString('hex');
const unhex = (text) => new Uint8Array(Buffer.from(text, 'hex'));
const mem = () => new Uint8Array(x.memory.buffer);

// Runs fn with the inputs copied into fresh blocks and `outLen` output bytes; frees everything.
function call(inputs, outLen, fn) {
  const blocks = inputs.map((bytes) => {
    const ptr = x.qs_alloc(bytes.length);
    mem().set(bytes, ptr);
    return { ptr, len: bytes.length };
  });
  const out = x.qs_alloc(outLen);
  try {
    const rc = fn(...blocks, out);
    return { rc, out: mem().slice(out, out + outLen) };
  } finally {
    for (const b of blocks) x.qs_free(b.ptr, b.len);
    x.qs_free(out, outLen);
  }
}

const publicKey = (seed) => {
  const { rc, out } = call([seed], 32, (s, o) => x.qs_keypair_from_seed(s.ptr, o));
  assert.equal(rc, 0);
  return out;
};
const sign = (seed, msg) => {
  const { rc, out } = call([seed, msg], 64, (s, m, o) => x.qs_sign(s.ptr, m.ptr, m.len, o));
  assert.equal(rc, 0);
  return out;
};
const verify = (pub, msg, sig) => call([pub, msg, sig], 0, (p, m, s) => x.qs_verify(p.ptr, m.ptr, m.len, s.ptr)).rc;

// Node's Ed25519 keys from a raw seed / raw public key (PKCS#8 and SPKI prefixes).
const nodePrivate = (seed) => crypto.createPrivateKey({
  key: Buffer.concat([Buffer.from('302e020100300506032b657004220420', 'hex'), seed]), format: 'der', type: 'pkcs8' });
const nodePublic = (pub) => crypto.createPublicKey({
  key: Buffer.concat([Buffer.from('302a300506032b6570032100', 'hex'), pub]), format: 'der', type: 'spki' });

check('RFC 8032 vectors (the native test table)', () => {
  const header = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'rfc8032_vectors.hpp'), 'utf8');
  const rows = [...header.matchAll(/\{"([^"]+)",\s*"([0-9a-f]*)",\s*"([0-9a-f]*)",\s*"([0-9a-f]*)",\s*"([0-9a-f]*)"\}/g)];
  assert.equal(rows.length, 5);
  for (const [, name, secret, pub, message, signature] of rows) {
    assert.equal(hex(publicKey(unhex(secret))), pub, `${name} public key`);
    assert.equal(hex(sign(unhex(secret), unhex(message))), signature, `${name} signature`);
    assert.equal(verify(unhex(pub), unhex(message), unhex(signature)), 1, `${name} verifies`);
  }
});

check('keys and signatures agree with node:crypto', () => {
  for (let round = 0; round < 40; round++) {
    const seed = crypto.randomBytes(32);
    const msg = crypto.randomBytes(round * 7);
    const pub = publicKey(seed);
    const sig = sign(seed, msg);
    const key = nodePrivate(seed);
    assert.equal(hex(pub), hex(crypto.createPublicKey(key).export({ format: 'der', type: 'spki' }).subarray(12)));
    assert.equal(hex(sig), hex(crypto.sign(null, msg, key)));
    assert.ok(crypto.verify(null, msg, nodePublic(pub), sig));
    sig[round % 64] ^= 1 << (round % 8);
    assert.equal(verify(pub, msg, sig), 0, 'flipped bit refused');
  }
});

check('hashes agree with node:crypto', () => {
  for (const len of [0, 1, 55, 56, 64, 111, 112, 128, 1000]) {
    const msg = crypto.randomBytes(len);
    const key = crypto.randomBytes(len % 100);
    assert.equal(hex(call([msg], 32, (m, o) => x.qs_sha256(m.ptr, m.len, o)).out), crypto.createHash('sha256').update(msg).digest('hex'));
    assert.equal(hex(call([msg], 64, (m, o) => x.qs_sha512(m.ptr, m.len, o)).out), crypto.createHash('sha512').update(msg).digest('hex'));
    assert.equal(hex(call([key, msg], 32, (k, m, o) => x.qs_hmac_sha256(k.ptr, k.len, m.ptr, m.len, o)).out),
      crypto.createHmac('sha256', key).update(msg).digest('hex'));
  }
});

check('session root agrees with a tree built here', () => {
  const taps = [[1, 2, 1734260000000n], [-3, 40000, 1734260000250n], [7, -8, 1734260000500n], [0, 0, 2n ** 40n], [-1, 5, 9n]];
  const sha = (...parts) => crypto.createHash('sha256').update(Buffer.concat(parts)).digest();
  const leaf = ([tx, ty, tt]) => {
    const b = Buffer.alloc(17);
    b.writeInt32LE(tx, 1); b.writeInt32LE(ty, 5); b.writeBigUInt64LE(tt, 9);
    return sha(b);
  };
  const node = (l, r) => sha(Buffer.from([1]), l, r);
  const L = taps.map(leaf);
  const expected = [Buffer.alloc(32), L[0], node(L[0], L[1]), node(node(L[0], L[1]), L[2]), null,
    node(node(node(L[0], L[1]), node(L[2], L[3])), L[4])];
  for (const n of [0, 1, 2, 3, 5]) {
    const packed = Buffer.alloc(16 * n);
    taps.slice(0, n).forEach(([tx, ty, tt], i) => {
      packed.writeInt32LE(tx, 16 * i); packed.writeInt32LE(ty, 16 * i + 4); packed.writeBigUInt64LE(tt, 16 * i + 8);
    });
    const { rc, out } = call([packed], 32, (t, o) => x.qs_merkle_root(t.ptr, n, o));
    assert.equal(rc, 0);
    assert.equal(hex(out), expected[n].toString('hex'), `${n} taps`);
  }
});

check('session and claim signatures verify in node:crypto', () => {
  const seed = crypto.randomBytes(32);
  const pub = nodePublic(publicKey(seed));
  const enc = (s) => new TextEncoder().encode(s);
  const root = crypto.randomBytes(32);
  const [sid, nonce] = ['b3c1f0de-1', crypto.randomBytes(16).toString('hex')];
  const session = call([seed, enc(sid), enc(nonce), root], 64,
    (s, i, n, r, o) => x.qs_sign_session(s.ptr, i.ptr, i.len, n.ptr, n.len, r.ptr, o));
  assert.equal(session.rc, 0);
  assert.ok(crypto.verify(null, Buffer.concat([Buffer.from(`tapquarry-session-v1:${sid}:${nonce}:`), root]), pub, session.out));

  const [address, timestamp] = [`0:${'ab'.repeat(32)}`, '1734260000123'];
  const claim = call([seed, enc(address), enc(timestamp)], 64,
    (s, a, t, o) => x.qs_sign_claim(s.ptr, a.ptr, a.len, t.ptr, t.len, o));
  assert.equal(claim.rc, 0);
  assert.ok(crypto.verify(null, Buffer.from(`tapquarry-claim-v1:${address}:${timestamp}`), pub, claim.out));
});

check('memory grows for large inputs', () => {
  const before = x.memory.buffer.byteLength;
  const msg = crypto.randomBytes(4 << 20);
  const seed = crypto.randomBytes(32);
  assert.ok(crypto.verify(null, msg, nodePublic(publicKey(seed)), sign(seed, msg)));
  assert.ok(x.memory.buffer.byteLength > before);
});

// The UI refuses an SDK whose digests differ from the built-in ones, so a stale entry breaks loading.
const distDir = process.argv[3];
if (distDir) {
  check('dist holds this module and digests.json describes its files', () => {
    const sha = (file) => crypto.createHash('sha256').update(readFileSync(join(distDir, file))).digest('hex');
    const digests = JSON.parse(readFileSync(join(distDir, 'digests.json'), 'utf8'));
    assert.equal(sha('quill_sdk_bg.wasm'), crypto.createHash('sha256').update(readFileSync(wasmPath)).digest('hex'));
    assert.equal(digests['quill_sdk_bg.wasm'], sha('quill_sdk_bg.wasm'));
    if (existsSync(join(distDir, 'quill_sdk.js'))) assert.equal(digests['quill_sdk.js'], sha('quill_sdk.js'));
    else assert.equal(digests['quill_sdk.js'], undefined);
  });
}

if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
