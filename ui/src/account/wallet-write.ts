import type { QuillSdk } from './sdk-loader';
import { loadQuillSdk } from './sdk-on-demand';
import type { AuthUser } from './types';

export interface WalletWriteDeps {
  user: () => AuthUser | null;
  sdk: () => Promise<Pick<QuillSdk, 'sign_wallet_write'>>;
  /** The page's address, against which relative request addresses resolve. */
  base: () => string;
}

// The sign-in store names its user here (it imports this module, not the other way round).
let signedInUser: () => AuthUser | null = () => null;
export function provideSignedInUser(user: () => AuthUser | null): void {
  signedInUser = user;
}

const defaultDeps: WalletWriteDeps = {
  user: () => signedInUser(),
  sdk: loadQuillSdk,
  base: () => location.href,
};

const sameWallet = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/**
 * The headers that prove a write to `wallet`'s records on the server: method, path with query, body and a
 * fresh timestamp signed with the signed-in user's mining key inside the SDK. A play-only user holds no key
 * and a write for another wallet has none to use: those go unsigned, and the server decides (a guest's hour
 * bank is taken, nothing ranked is).
 */
export async function walletWriteHeaders(
  wallet: string,
  method: string,
  url: string,
  body: string,
  deps: WalletWriteDeps = defaultDeps,
): Promise<Record<string, string>> {
  const user = deps.user();
  const secret = user?.miningKeys?.secret ?? '';
  if (!user || user.isGuest || !secret || !sameWallet(user.walletName, wallet)) return {};
  const address = new URL(url, deps.base());
  const sdk = await deps.sdk();
  const proof = sdk.sign_wallet_write({ secret, method, target: `${address.pathname}${address.search}`, body });
  return {
    'X-Tapquarry-Key': proof.public_key,
    'X-Tapquarry-Timestamp': proof.timestamp,
    'X-Tapquarry-Signature': proof.signature,
  };
}

/** A JSON POST of `body` to `url` for `wallet`, signed as `walletWriteHeaders` says. */
export async function walletWriteInit(
  url: string,
  wallet: string,
  body: unknown,
  deps: WalletWriteDeps = defaultDeps,
): Promise<RequestInit> {
  const text = JSON.stringify(body);
  const proof = await walletWriteHeaders(wallet, 'POST', url, text, deps);
  return { method: 'POST', headers: { 'Content-Type': 'application/json', ...proof }, body: text };
}
