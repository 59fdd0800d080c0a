import type { QuillSdkBindings } from '../../quill-sdk/quill_sdk';
import { APP_ID, WALLET_LINK_SERVICE, buildClientConfig } from '../base/constants';
import { fill, t } from '../base/i18n';
import { hmacSha256 } from './hmac-sha256';
import { loadQuillSdk } from './sdk-on-demand';
import type { MiningKeys } from './types';

export const DEEP_LINK_PATH = '/deeplinks/wallet/set-mining-keys';
export const DEEP_LINK_LIFETIME_S = 86400;
export const WALLET_NAME_NOT_LATIN1 = 'The wallet name has a character the wallet link cannot carry (only U+0000 to U+00FF)';

export type WalletSdk = Pick<QuillSdkBindings, 'gen_mining_keys' | 'get_miner_address_by_wallet_name'>;

export interface WalletServiceDeps {
  loadSdk: () => Promise<WalletSdk>;
  now: () => number;
  /** Base of the wallet's link service (a build setting). */
  linkService: () => string;
  /** WebCrypto's subtle interface, or null where the page has none. */
  subtle: () => SubtleCrypto | null;
  randomUUID: (() => string) | null;
  randomBytes: (n: number) => Uint8Array;
}

const defaultDeps: WalletServiceDeps = {
  loadSdk: async () => (await loadQuillSdk()) as unknown as WalletSdk,
  now: () => Date.now(),
  linkService: () => WALLET_LINK_SERVICE,
  subtle: () => (typeof crypto !== 'undefined' && crypto.subtle ? crypto.subtle : null),
  randomUUID: typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function' ? () => crypto.randomUUID() : null,
  randomBytes: (n) => crypto.getRandomValues(new Uint8Array(n)),
};

export function isMinerAddress(text: string): boolean {
  return /^0:[0-9a-fA-F]{64}$/.test(text.trim());
}

/** The wallet link carries the name one byte per character, so only U+0000 to U+00FF fits. */
export function fitsWalletLink(walletName: string): boolean {
  return !/[\u0100-\uffff]/.test(walletName);
}

/** Why a name cannot start a sign-in: an address pasted in its place, or a character the link cannot carry. */
export type WalletNameProblem = 'address' | 'not_latin1';

export function walletNameProblem(walletName: string): WalletNameProblem | null {
  if (isMinerAddress(walletName)) return 'address';
  if (!fitsWalletLink(walletName)) return 'not_latin1';
  return null;
}

/**
 * An address lookup that failed because the network answered (no such wallet, not active, no miner),
 * as against one that could not reach the network or was not given time.
 */
export function isWalletNotFound(err: unknown): boolean {
  if (!err || typeof err !== 'object') return false;
  const { network, status } = err as { network?: unknown; status?: unknown };
  return network !== true && typeof status === 'number' && status !== 429 && status < 500;
}

const toHex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

function hexToBytes(hex: string): Uint8Array {
  if (hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) throw new Error('secret key is not hexadecimal text');
  const out = new Uint8Array(hex.length / 2);
  for (let i = 0; i < out.length; i += 1) out[i] = parseInt(hex.slice(i * 2, i * 2 + 2), 16);
  return out;
}

function asciiBytes(text: string): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) out[i] = text.charCodeAt(i);
  return out;
}

function uuidFromBytes(bytes: Uint8Array): string {
  const b = Uint8Array.from(bytes.subarray(0, 16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = toHex(b);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** Names only, never values: the result holds the secret. Getters of SDK classes live on the prototype. */
function memberNames(obj: unknown): string[] {
  const names = new Set<string>();
  let proto: unknown = obj;
  while (proto && proto !== Object.prototype) {
    for (const name of Object.getOwnPropertyNames(proto)) if (name !== 'constructor') names.add(name);
    proto = Object.getPrototypeOf(proto);
  }
  return [...names];
}

function firstText(obj: Record<string, unknown>, names: string[]): string | undefined {
  for (const name of names) {
    const value = obj[name];
    if (value !== undefined && value !== null) return String(value);
  }
  return undefined;
}

export function createWalletService(deps: Partial<WalletServiceDeps> = {}) {
  const d: WalletServiceDeps = { ...defaultDeps, ...deps };

  async function sign(secretKey: string, data: string): Promise<string> {
    const keyBytes = Uint8Array.from(hexToBytes(secretKey));
    const subtle = d.subtle();
    if (subtle) {
      console.log('[wallet] deep link signature: WebCrypto HMAC-SHA256');
      const key = await subtle.importKey('raw', keyBytes, { name: 'HMAC', hash: 'SHA-256' }, false, ['sign']);
      return toHex(new Uint8Array(await subtle.sign('HMAC', key, asciiBytes(data))));
    }
    console.log('[wallet] deep link signature: built-in HMAC-SHA256 (no WebCrypto on this page)');
    return toHex(hmacSha256(keyBytes, asciiBytes(data)));
  }

  async function buildWalletDeepLink(publicKey: string, secretKey: string, appId: string, walletName: string): Promise<string> {
    if (!fitsWalletLink(walletName)) throw new Error(WALLET_NAME_NOT_LATIN1);
    const userId = d.randomUUID ? d.randomUUID() : uuidFromBytes(d.randomBytes(16));
    // Member order is part of the format: the wallet checks the text it was given.
    const payload = JSON.stringify({ app_id: appId, public: publicKey, user_id: userId, username: walletName });
    const data = btoa(payload);
    const expireAt = Math.floor(d.now() / 1000) + DEEP_LINK_LIFETIME_S;
    const signature = await sign(secretKey, data);
    const envelope = JSON.stringify({ data, expire_at: expireAt, signature });
    // Appended as is: the link service expects the base64 text with its '+', '/' and '='.
    return `${d.linkService()}${DEEP_LINK_PATH}?payload=${btoa(envelope)}`;
  }

  async function generateMiningKeys(walletName: string): Promise<MiningKeys> {
    const sdk = await d.loadSdk();
    const result = (await sdk.gen_mining_keys(APP_ID)) as unknown as Record<string, unknown> & { free?: () => void };
    let publicKey: string | undefined;
    let secretKey: string | undefined;
    let names: string[];
    try {
      publicKey = firstText(result, ['public', 'public_key', 'publicKey']);
      secretKey = firstText(result, ['secret', 'secret_key', 'secretKey']);
      names = memberNames(result);
    } finally {
      try {
        result.free?.();
      } catch {
        // already released
      }
    }
    if (!publicKey || !secretKey) {
      console.error('[wallet] gen_mining_keys result:', names);
      throw new Error(
        fill(t('auth.emptyKeys'), {
          public: publicKey === undefined ? 'undefined' : publicKey,
          secret: secretKey ? '[set]' : 'undefined',
          names: names.join(', '),
        }),
      );
    }
    const deepLink = await buildWalletDeepLink(publicKey, secretKey, APP_ID, walletName);
    return { public: publicKey, secret: secretKey, deep_link: deepLink };
  }

  async function getMinerAddress(walletName: string): Promise<string> {
    try {
      const sdk = await d.loadSdk();
      const address = await sdk.get_miner_address_by_wallet_name({ client_config: buildClientConfig(), wallet_name: walletName });
      if (typeof address !== 'string' || !isMinerAddress(address)) throw new Error(`not a miner address: ${String(address)}`);
      return address.trim();
    } catch (err) {
      console.error('[wallet] getMinerAddress SDK error:', err instanceof Error ? err.message : String(err));
      throw err;
    }
  }

  return { generateMiningKeys, buildWalletDeepLink, getMinerAddress, isMinerAddress };
}

export type WalletService = ReturnType<typeof createWalletService>;

export const walletService: WalletService = createWalletService();
