import { isDesktopHost } from '../desktop';

/** The one-language text a service fails with; screens show the localised notice instead. */
export const SECURE_CONNECTION_NEEDED =
  'This page needs a secure connection (https) to keep your mining key safe; it is not stored without one.';

/**
 * Whether this page can keep the mining secret protected. The host protects it itself; a browser
 * needs WebCrypto, which it offers only to secure pages (https, or http on a loopback address).
 */
export function canProtectSecrets(): boolean {
  if (isDesktopHost()) return true;
  return typeof crypto !== 'undefined' && typeof crypto.subtle === 'object' && crypto.subtle !== null;
}
