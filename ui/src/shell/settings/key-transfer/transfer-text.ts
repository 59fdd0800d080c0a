// The key-transfer text: a short-lived envelope that carries mining keys from one device to another.
import { t } from '../../../base/i18n';

export const TRANSFER_PREFIX = 'bren-keys:v1:';
export const TRANSFER_TTL_S = 60;
export const TRANSFER_FUTURE_SKEW_S = 30;

export interface TransferKeys {
  walletName: string;
  minerAddress: string;
  publicKey: string;
  secretKey: string;
}

/** `clock_ahead`: made more than 30 s in this device's future — one of the two clocks is wrong. */
export type TransferFailure = 'wrong_prefix' | 'malformed' | 'missing_field' | 'expired' | 'clock_ahead';

export type TransferCheck =
  | ({ ok: true; timestamp: number } & TransferKeys)
  | { ok: false; reason: TransferFailure };

function toBase64Url(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(body: string): string {
  const b64 = body.replace(/-/g, '+').replace(/_/g, '/');
  const padded = b64 + '='.repeat((4 - (b64.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

export function encodeTransferText(keys: TransferKeys, nowSeconds: number): string {
  const payload = {
    wallet: keys.walletName,
    miner: keys.minerAddress,
    pub: keys.publicKey,
    sec: keys.secretKey,
    ts: nowSeconds,
  };
  return TRANSFER_PREFIX + toBase64Url(JSON.stringify(payload));
}

const nonEmptyText = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** Accepts a text from 30 s before its time stamp until 60 s after it. */
export function checkTransferText(text: unknown, nowSeconds: number): TransferCheck {
  if (typeof text !== 'string' || !text.startsWith(TRANSFER_PREFIX)) return { ok: false, reason: 'wrong_prefix' };
  let parsed: unknown;
  try {
    parsed = JSON.parse(fromBase64Url(text.slice(TRANSFER_PREFIX.length)));
  } catch {
    return { ok: false, reason: 'malformed' };
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return { ok: false, reason: 'malformed' };
  const { wallet, miner, pub, sec, ts } = parsed as Record<string, unknown>;
  if (!nonEmptyText(wallet) || !nonEmptyText(miner) || !nonEmptyText(pub) || !nonEmptyText(sec)) {
    return { ok: false, reason: 'missing_field' };
  }
  if (typeof ts !== 'number' || !Number.isFinite(ts)) return { ok: false, reason: 'missing_field' };
  if (nowSeconds - ts > TRANSFER_TTL_S) return { ok: false, reason: 'expired' };
  if (ts - nowSeconds > TRANSFER_FUTURE_SKEW_S) return { ok: false, reason: 'clock_ahead' };
  return { ok: true, walletName: wallet, minerAddress: miner, publicKey: pub, secretKey: sec, timestamp: ts };
}

export function transferFailureMessage(reason: TransferFailure): string {
  if (reason === 'expired') return t('keys.expired');
  if (reason === 'wrong_prefix') return t('keys.wrongPrefix');
  if (reason === 'clock_ahead') return t('keys.clockAhead');
  return t('keys.malformed');
}

/** The JSON the auth store's key import reads. */
export function manualKeysJson(keys: TransferKeys): string {
  return JSON.stringify({
    wallet_address: keys.walletName,
    miner_address: keys.minerAddress,
    keys: { public: keys.publicKey, secret: keys.secretKey },
  });
}
