import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../tests/support/fake-host';
import { detectPlatform, isMobile } from './platform';

afterEach(() => {
  removeFakeHost();
  vi.unstubAllGlobals();
});

function withUserAgent(ua: string): void {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
}

describe('platform', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) Chrome/130', false],
    ['Mozilla/5.0 (Linux; ANDROID 14; Pixel 8)', true],
    ['Mozilla/5.0 (iPad; CPU OS 17_0)', true],
    ['Something Mobile Safari', true],
  ])('isMobile(%s) = %s', (ua, expected) => {
    withUserAgent(ua);
    expect(isMobile()).toBe(expected);
  });

  it('names the desktop host, the host on Android and a plain browser', () => {
    withUserAgent('Mozilla/5.0 (X11; Linux x86_64)');
    expect(detectPlatform()).toBe('web');
    installFakeHost();
    expect(detectPlatform()).toBe('deskapp');
    withUserAgent('Mozilla/5.0 (Linux; Android 14)');
    expect(detectPlatform()).toBe('apk');
  });
});
