import { useAuthStore } from '../../account';
import type { AuthUser } from '../../account';
import { useHoursStore } from '../hours-store';

export interface MinerCredentials {
  address: string;
  publicKey: string;
  secretKey: string;
}

export function currentUser(): AuthUser | null {
  return useAuthStore.getState().user;
}

export function minerAddress(): string {
  return currentUser()?.minerAddress ?? '';
}

/** The signed-in user's miner address and key pair, or null when any of them is missing. */
export function credentials(): MinerCredentials | null {
  const user = currentUser();
  const address = user?.minerAddress;
  const publicKey = user?.miningKeys?.public;
  const secretKey = user?.miningKeys?.secret;
  if (!address || !publicKey || !secretKey) return null;
  return { address, publicKey, secretKey };
}

/** What the mining screen shows about the keys: refused by the network (402) or working. */
export function reportKeysRegistered(registered: boolean): void {
  useAuthStore.getState().setKeysNotRegistered(!registered);
}

export async function hoursAllowMining(): Promise<boolean> {
  return useHoursStore.getState().canMine();
}

/** Not awaited by the engine; a failure only means the server did not hear about it. */
export function reportMiningStart(walletName: string): void {
  Promise.resolve()
    .then(() => useHoursStore.getState().onMiningStart(walletName, minerAddress()))
    .catch(() => {});
}

export function reportMiningStop(walletName: string): void {
  Promise.resolve()
    .then(() => useHoursStore.getState().onMiningStop(walletName, minerAddress()))
    .catch(() => {});
}

export function errorText(err: unknown): string {
  if (err instanceof Error) return err.message;
  if (typeof err === 'string') return err;
  if (err && typeof err === 'object' && 'message' in err && typeof err.message === 'string') return err.message;
  try {
    return JSON.stringify(err) ?? String(err);
  } catch {
    return String(err);
  }
}
