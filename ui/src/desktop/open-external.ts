import { invokeHost, isDesktopHost } from './host';

/** market:// form of an https Google Play listing, or null for any other address. */
export function playStoreFallback(url: string): string | null {
  if (!/^https:\/\/play\.google\.com\//i.test(url)) return null;
  const m = /[?&]id=([^&#]*)/.exec(url);
  return m && m[1] ? `market://details?id=${m[1]}` : null;
}

export async function openExternal(url: string): Promise<void> {
  if (isDesktopHost()) {
    try {
      await invokeHost('opener.open', { url });
    } catch (err) {
      const retry = playStoreFallback(url);
      if (!retry) throw err;
      await invokeHost('opener.open', { url: retry });
    }
    return;
  }
  // With "noopener" window.open always answers null, so only a thrown refusal falls back to navigating.
  try {
    window.open(url, '_blank', 'noopener,noreferrer');
  } catch {
    window.location.assign(url);
  }
}
