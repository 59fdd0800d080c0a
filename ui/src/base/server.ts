import { isDesktopHost, isHostOrigin, isMobileAppOrigin } from '../desktop';
import { SERVER_ORIGIN } from './constants';

/** The server's API base; absolute, so it is the same inside the host, the mobile build and a browser. */
export function getApiBase(): string {
  return `${SERVER_ORIGIN}/api`;
}

/**
 * The server origin where the page is not served by the server itself (desktop host, mobile package);
 * empty in a browser so that paths resolve against the page's own origin.
 */
export function getServerOrigin(): string {
  if (isDesktopHost() || isHostOrigin() || isMobileAppOrigin()) return SERVER_ORIGIN;
  return '';
}
