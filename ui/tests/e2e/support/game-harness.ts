import type { BrowserContext, Frame, Page } from 'playwright-core';

/** The games of games/ with what their tests and benchmark check. */
export const GAMES = [
  { id: 'tile-merge', mode: 'endless', leaderboard: '/tile-merge/leaderboard?mode=endless', titleRu: 'Слияние плиток', announcedBytes: 60 * 1024 },
] as const;

export interface HarnessMessage {
  type: string;
  payload: Record<string, unknown> | null;
  at: number;
}

/** Counts animation-frame callbacks in every frame as window.__frames (the game's frame loop shows in it). */
export function countAnimationFrames(context: BrowserContext): Promise<void> {
  return context.addInitScript(() => {
    const w = window as unknown as { __frames: number };
    w.__frames = 0;
    const original = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      original((time) => {
        w.__frames += 1;
        callback(time);
      });
  });
}

/**
 * Opens the harness page (served from `harnessOrigin`) framing the game devnet serves, as the hub's runner
 * would: another origin than the hub, the same sandbox. `query` is added to the game's address.
 */
export async function openInHarness(
  context: BrowserContext,
  harnessOrigin: string,
  devnetOrigin: string,
  gameId: string,
  { wallet = '', query = '', locale = 'en' }: { wallet?: string; query?: string; locale?: string } = {},
): Promise<{ page: Page; frame: Frame }> {
  const page = await context.newPage();
  const game = `${devnetOrigin}/games/${gameId}/index.html?v=${Date.now()}${query ? `&${query}` : ''}`;
  const params = new URLSearchParams({ game, wallet, api: `${devnetOrigin}/api`, locale });
  await page.goto(`${harnessOrigin}/game-harness.html?${params}`);
  const handle = await page.waitForSelector('#game');
  const frame = await handle.contentFrame();
  if (!frame) throw new Error('the harness has no game frame');
  return { page, frame };
}
