// Wasm figures under Node: medians of key generation and of signing one 15-second session.
// Usage: node wasm_bench.mjs <quill_sdk_bg.wasm>
import crypto from 'node:crypto';
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';

const rounds = 300;
const sessionTaps = 150; // 15 s at the 10 taps/s ceiling

const bytes = readFileSync(process.argv[2]);
let t0 = performance.now();
const { instance } = await WebAssembly.instantiate(bytes, {});
const instantiateMs = performance.now() - t0;
const x = instance.exports;
x._initialize();
const mem = () => new Uint8Array(x.memory.buffer);
const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];

const seed = x.qs_alloc(32);
const pub = x.qs_alloc(32);
mem().set(crypto.randomBytes(32), seed);
t0 = performance.now();
x.qs_keypair_from_seed(seed, pub);
const firstKeygenUs = (performance.now() - t0) * 1000;

const keygen = [];
for (let r = 0; r < rounds; r++) {
  mem().set(crypto.randomBytes(32), seed);
  const start = performance.now();
  x.qs_keypair_from_seed(seed, pub);
  keygen.push((performance.now() - start) * 1000);
}

const enc = new TextEncoder();
const sid = enc.encode('0f6a3c9e-5b1d-4e2a-8c7f-3d9b1a6e2c40');
const nonce = enc.encode('4f1c8e2a9b7d3f6e0a5c1b8d2e9f7a3c');
const taps = x.qs_alloc(16 * sessionTaps);
const sidPtr = x.qs_alloc(sid.length);
const noncePtr = x.qs_alloc(nonce.length);
const root = x.qs_alloc(32);
const sig = x.qs_alloc(64);
mem().set(sid, sidPtr);
mem().set(nonce, noncePtr);
const session = [];
for (let r = 0; r < rounds; r++) {
  const packed = Buffer.alloc(16 * sessionTaps);
  const startMs = 1734260000000n + 15000n * BigInt(r);
  for (let i = 0; i < sessionTaps; i++) {
    packed.writeInt32LE(crypto.randomInt(0, 2000), 16 * i);
    packed.writeInt32LE(crypto.randomInt(0, 2000), 16 * i + 4);
    packed.writeBigUInt64LE(startMs + 100n * BigInt(i), 16 * i + 8);
  }
  // Copying the taps in is part of what the glue does per session, so it is timed too.
  const start = performance.now();
  mem().set(packed, taps);
  x.qs_merkle_root(taps, sessionTaps, root);
  x.qs_sign_session(seed, sidPtr, sid.length, noncePtr, nonce.length, root, sig);
  session.push((performance.now() - start) * 1000);
}

console.log(`wasm instantiate: ${instantiateMs.toFixed(2)} ms`);
console.log(`wasm first key generation (builds the base table): ${firstKeygenUs.toFixed(1)} us`);
console.log(`wasm key generation median: ${median(keygen).toFixed(1)} us (${rounds} runs)`);
console.log(`wasm session signing median (${sessionTaps} taps): ${median(session).toFixed(1)} us (${rounds} runs)`);
