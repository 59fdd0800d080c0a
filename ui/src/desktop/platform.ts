import { HOST_ORIGIN, isDesktopHost } from './host';

/** Origin of the packaged mobile build's web view. */
export const MOBILE_APP_ORIGIN = 'https://localhost';

export type Platform = 'deskapp' | 'apk' | 'web';

function userAgent(): string {
  return typeof navigator === 'undefined' ? '' : navigator.userAgent || '';
}

function pageOrigin(): string {
  if (typeof location === 'undefined') return '';
  // Custom schemes report the opaque "null" origin in some engines; rebuild it from the parts.
  return location.origin && location.origin !== 'null' ? location.origin : `${location.protocol}//${location.host}`;
}

export function isHostOrigin(): boolean {
  return pageOrigin() === HOST_ORIGIN;
}

export function isMobileAppOrigin(): boolean {
  return pageOrigin() === MOBILE_APP_ORIGIN;
}

export function isMobile(): boolean {
  return /android|iphone|ipad|ipod|mobile/i.test(userAgent());
}

export function detectPlatform(): Platform {
  if (isDesktopHost()) return /android/i.test(userAgent()) ? 'apk' : 'deskapp';
  if (isMobileAppOrigin()) return 'apk';
  return 'web';
}
