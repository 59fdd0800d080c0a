// Locates the built SDK (glue + wasm) and loads independent module instances of it.
import { createHash, createPrivateKey, createPublicKey, verify } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const sdkDir = resolve(process.env.QUILL_SDK_DIR || join(here, '../../../dist'));
export const gluePath = join(sdkDir, 'quill_sdk.js');
export const wasmPath = join(sdkDir, 'quill_sdk_bg.wasm');
function readBuilt(path, encoding) {
  if (!existsSync(path)) throw new Error(`${path} is missing: build the sdk_wasm target first`);
  return readFileSync(path, encoding);
}
export const wasmBytes = () => readBuilt(wasmPath);
export const glueSource = () => readBuilt(gluePath, 'utf8');

let instances = 0;
// Each import gets a fresh module record, so each test can start from an uninitialised SDK.
export async function freshSdk() {
  readBuilt(gluePath);
  instances += 1;
  return import(`${pathToFileURL(gluePath).href}?instance=${instances}`);
}

export async function initialisedSdk() {
  const sdk = await freshSdk();
  await sdk.default(wasmBytes());
  return sdk;
}

// Independent reference implementations (node:crypto) of what devnet checks.
const PKCS8_ED25519 = Buffer.from('302e020100300506032b657004220420', 'hex');
const SPKI_ED25519 = Buffer.from('302a300506032b6570032100', 'hex');

export function publicKeyOfSecret(secretHex) {
  const key = createPrivateKey({ key: Buffer.concat([PKCS8_ED25519, Buffer.from(secretHex, 'hex')]), format: 'der', type: 'pkcs8' });
  return createPublicKey(key).export({ format: 'der', type: 'spki' }).subarray(SPKI_ED25519.length).toString('hex');
}

export function signatureValid(publicHex, message, signatureHex) {
  const key = createPublicKey({ key: Buffer.concat([SPKI_ED25519, Buffer.from(publicHex, 'hex')]), format: 'der', type: 'spki' });
  return verify(null, message, key, Buffer.from(signatureHex, 'hex'));
}

const sha256 = (...parts) => createHash('sha256').update(Buffer.concat(parts)).digest();

export function sessionRoot(taps) {
  if (taps.length === 0) return Buffer.alloc(32);
  let level = taps.map(({ x, y, t }) => {
    const leaf = Buffer.alloc(17);
    leaf.writeInt32LE(x, 1);
    leaf.writeInt32LE(y, 5);
    leaf.writeBigUInt64LE(BigInt(t), 9);
    return sha256(leaf);
  });
  while (level.length > 1) {
    const next = [];
    for (let i = 0; i < level.length; i += 2) {
      next.push(i + 1 < level.length ? sha256(Buffer.from([1]), level[i], level[i + 1]) : level[i]);
    }
    level = next;
  }
  return level[0];
}

export function sessionMessage(sessionId, nonce, rootHex) {
  return Buffer.concat([Buffer.from(`tapquarry-session-v1:${sessionId}:${nonce}:`), Buffer.from(rootHex, 'hex')]);
}

export function claimMessage(address, timestamp) {
  return Buffer.from(`tapquarry-claim-v1:${address}:${timestamp}`);
}

export function startMessage(address, appId, durationMs, timestamp) {
  return Buffer.from(`tapquarry-start-v1:${address}:${appId}:${durationMs}:${timestamp}`);
}

// The UI's contract-refusal test: "exit_code" plus the code in one of the accepted forms.
export function isContractRefusal(text, codes = [52, 402]) {
  return text.includes('exit_code')
    && codes.some((c) => [`"${c}"`, `:${c},`, `Number(${c})`].some((form) => text.includes(form)));
}

export const sleep = (ms) => new Promise((r) => { setTimeout(r, ms); });

export async function waitFor(predicate, { timeoutMs = 5000, stepMs = 10, what = 'condition' } = {}) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = predicate();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}
