// Build settings arrive as VITE_* values (scripts/settings.sh, or vite.config.ts reading config/devnet.env).
const env = import.meta.env;

function setting(value: string | undefined): string {
  return (value ?? '').trim();
}

function origin(value: string | undefined): string {
  return setting(value).replace(/\/+$/, '');
}

export const APP_VERSION = setting(env.VITE_APP_VERSION) || '1.6.32';

/** The application's identifier on the network: "0x" and 64 hex digits, value 7. */
export const APP_ID = '0x0000000000000000000000000000000000000000000000000000000000000007';

export const SERVER_ORIGIN = origin(env.VITE_SERVER_ORIGIN);
/** Where a browser's hub frames games from, an origin of their own; empty: the server's. */
export const GAMES_ORIGIN = origin(env.VITE_GAMES_ORIGIN);

export const MAINNET_ENDPOINT = origin(env.VITE_MAINNET_ENDPOINT);
export const CURRENT_ENDPOINTS: readonly string[] = Object.freeze([MAINNET_ENDPOINT]);
export const BLOCK_MANAGER_ENDPOINTS: readonly string[] = Object.freeze([origin(env.VITE_BLOCK_MANAGER_ENDPOINT)]);
export const BM_IP_ENDPOINTS: readonly string[] = Object.freeze([]);
export const SDK_ONLY_ENDPOINTS: readonly string[] = Object.freeze([]);
export const ARCHIVE_ENDPOINTS: readonly string[] = Object.freeze([origin(env.VITE_ARCHIVE_ENDPOINT)]);
export const QUILL_API_TOKEN: string | null = null;

export const WALLET_LINK_SERVICE = origin(env.VITE_WALLET_LINK_SERVICE);
export const WALLET_ANDROID_APK = setting(env.VITE_WALLET_ANDROID_APK);
export const WALLET_GOOGLE_PLAY = setting(env.VITE_WALLET_GOOGLE_PLAY);

export const ANALYTICS_KEY = setting(env.VITE_ANALYTICS_KEY);
export const ANALYTICS_HOST = origin(env.VITE_ANALYTICS_HOST);

/** Endpoints for the wallet service's SDK calls (key generation, miner lookup). */
export function walletServiceEndpoints(): string[] {
  return [...CURRENT_ENDPOINTS, ...BLOCK_MANAGER_ENDPOINTS];
}

/**
 * Endpoints for the miner. A re-initialisation moves the first entry to the end, always starting from
 * the constant list, so every re-initialisation uses the same order.
 */
export function minerEndpoints(rotated = false): string[] {
  const list = [...BLOCK_MANAGER_ENDPOINTS, ...BM_IP_ENDPOINTS, ...SDK_ONLY_ENDPOINTS];
  if (rotated && list.length > 1) list.push(list.shift() as string);
  return list;
}

/** Endpoints for the token reporter's wallet client. */
export function walletClientEndpoints(): string[] {
  return [...BLOCK_MANAGER_ENDPOINTS];
}

export interface ClientConfig {
  network: { endpoints: string[] };
}

/** Fresh for every SDK call: the SDK may keep a reference to what it is given. */
export function buildClientConfig(): ClientConfig {
  return { network: { endpoints: walletServiceEndpoints() } };
}
