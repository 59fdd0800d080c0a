import { isDesktopHost, isHostOrigin, isMobileAppOrigin } from '../desktop';
import { GAMES_ORIGIN, SERVER_ORIGIN } from './constants';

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

/**
 * The origin games run from. The desktop host and the mobile package frame them from the server, whose
 * origin is not their hub's; a browser's hub is served by the server itself, so there games come from
 * an origin of their own, or a game could script the hub and read its storage.
 */
export function getGamesOrigin(): string {
  return getServerOrigin() || GAMES_ORIGIN;
}
