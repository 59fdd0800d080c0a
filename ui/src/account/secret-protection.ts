import { invokeHost, isDesktopHost } from '../desktop';
import { openDatabase, requestResult } from './idb';
import { SECURE_CONNECTION_NEEDED, canProtectSecrets } from './secure-context';

// Stored forms of the mining secret. Anything without one of these prefixes is a plain secret left by
// an older version; it is read as is and protected at the next save.
const HOST_PREFIX = 'host1:';
const WEB_PREFIX = 'aesgcm1:';

const KEY_DB = 'tapquarry-keystore';
const KEY_STORE = 'keys';
const KEY_ID = 'mining-secret';

export function isProtectedSecret(stored: string): boolean {
  return stored.startsWith(HOST_PREFIX) || stored.startsWith(WEB_PREFIX);
}

function toBase64(bytes: Uint8Array): string {
  let bin = '';
  for (const b of bytes) bin += String.fromCharCode(b);
  return btoa(bin);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

function isCryptoKey(value: unknown): value is CryptoKey {
  return typeof value === 'object' && value !== null && 'algorithm' in value && 'usages' in value;
}

let keyPromise: Promise<CryptoKey> | null = null;

/** The browser's wrapping key: AES-GCM, not extractable, kept in IndexedDB so only this profile can use it. */
function browserKey(): Promise<CryptoKey> {
  keyPromise ??= (async () => {
    const db = await openDatabase(KEY_DB, 1, (upgradeDb) => {
      if (!upgradeDb.objectStoreNames.contains(KEY_STORE)) upgradeDb.createObjectStore(KEY_STORE);
    });
    try {
      const existing = await requestResult<unknown>(db.transaction(KEY_STORE).objectStore(KEY_STORE).get(KEY_ID));
      if (isCryptoKey(existing)) return existing;
      const fresh = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
      // Another tab may have stored one meanwhile: keep whichever is there when this transaction runs.
      const tx = db.transaction(KEY_STORE, 'readwrite');
      const store = tx.objectStore(KEY_STORE);
      const raced = await requestResult<unknown>(store.get(KEY_ID));
      if (isCryptoKey(raced)) return raced;
      await requestResult(store.put(fresh, KEY_ID));
      return fresh;
    } finally {
      db.close();
    }
  })().catch((err: unknown) => {
    keyPromise = null;
    throw err;
  });
  return keyPromise;
}

function hostText(result: unknown, command: string): string {
  if (typeof result !== 'string') throw new Error(`${command} returned no text`);
  return result;
}

export async function protectSecret(plain: string): Promise<string> {
  if (isDesktopHost()) {
    return HOST_PREFIX + hostText(await invokeHost('secret.protect', { text: plain }), 'secret.protect');
  }
  // Without WebCrypto there is no safe form to store: refuse rather than keep the secret in the clear.
  if (!canProtectSecrets()) throw new Error(SECURE_CONNECTION_NEEDED);
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, await browserKey(), new TextEncoder().encode(plain));
  return `${WEB_PREFIX}${toBase64(iv)}:${toBase64(new Uint8Array(sealed))}`;
}

export async function unprotectSecret(stored: string): Promise<string> {
  if (stored.startsWith(HOST_PREFIX)) {
    const text = stored.slice(HOST_PREFIX.length);
    return hostText(await invokeHost('secret.unprotect', { text }), 'secret.unprotect');
  }
  if (stored.startsWith(WEB_PREFIX)) {
    const [iv, sealed] = stored.slice(WEB_PREFIX.length).split(':');
    if (!iv || !sealed) throw new Error('protected secret is malformed');
    const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: fromBase64(iv) }, await browserKey(), fromBase64(sealed));
    return new TextDecoder().decode(plain);
  }
  return stored;
}

export const secretProtectionTesting = {
  forgetKey(): void {
    keyPromise = null;
  },
};
