// Local-storage keys of the account subsystem. Reads that fail give the key's default; the guarded
// writes ignore failures (private mode, quota, a disabled storage).
import { safeGetItem, safeRemoveItem, safeSetItem } from '../base/safe-storage';

export const LS_LAST_WALLET_NAME = 'lastWalletName';
export const LS_PLAY_ONLY_MODE = 'playOnlyMode';
export const LS_MINER_ADDRESS_CACHE = 'minerAddressCache';
export const LS_TORQ_LEDGER = 'mining-app-torqles';

export function getLastWalletName(): string | null {
  return safeGetItem(LS_LAST_WALLET_NAME) || null;
}

/** At authorisation: a failure here must end the sign-in, so it is not swallowed. */
export function setLastWalletName(name: string): void {
  localStorage.setItem(LS_LAST_WALLET_NAME, name);
}

/** At the start of a play-only session, where a failure is ignored. */
export function setLastWalletNameGuarded(name: string): void {
  safeSetItem(LS_LAST_WALLET_NAME, name);
}

export function isPlayOnlyMode(): boolean {
  return safeGetItem(LS_PLAY_ONLY_MODE) === '1';
}

export function setPlayOnlyMode(on: boolean): void {
  if (on) safeSetItem(LS_PLAY_ONLY_MODE, '1');
  else safeRemoveItem(LS_PLAY_ONLY_MODE);
}

type AddressCache = Record<string, string>;

/** null when the stored value is not a JSON object: such a value is never repaired or overwritten. */
function readAddressCache(): AddressCache | null {
  const raw = safeGetItem(LS_MINER_ADDRESS_CACHE);
  if (raw === null) return {};
  try {
    const parsed: unknown = JSON.parse(raw);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as AddressCache) : null;
  } catch {
    return null;
  }
}

export function getCachedMinerAddress(walletName: string): string | null {
  const cache = readAddressCache();
  const value = cache ? cache[walletName] : undefined;
  return typeof value === 'string' && value ? value : null;
}

export function cacheMinerAddress(walletName: string, minerAddress: string): void {
  const cache = readAddressCache();
  if (!cache) return;
  cache[walletName] = minerAddress;
  safeSetItem(LS_MINER_ADDRESS_CACHE, JSON.stringify(cache));
}
