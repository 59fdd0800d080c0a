import type { BrowserContext, Frame, Page } from 'playwright-core';
import { launchChromium } from './browser';
import { signedWrite, startDevnetStack, type DevnetStack } from './devnet-stack';
import { startStaticServer } from './static-server';

/** The games of games/ with what their tests and benchmark check (sizes: what the library's cards announce). */
export const GAMES = [
  { id: 'blade-rush', mode: 'match', leaderboard: '/blade-rush/leaderboard', titleRu: 'Вихрь клинка', announcedBytes: 1024 * 1024 },
  { id: 'block-stack', mode: 'marathon', leaderboard: '/block-stack/leaderboard?mode=marathon', titleRu: 'Блок-стек', announcedBytes: 103 * 1024 },
  { id: 'gem-swap', mode: 'levels', leaderboard: '/gem-swap/leaderboard?metric=levels_completed', titleRu: 'Самоцветы', announcedBytes: 3.5 * 1024 * 1024 },
  { id: 'orbit-guard', mode: 'marathon', leaderboard: '/orbit-guard/leaderboard?mode=total&metric=score', titleRu: 'Страж орбиты', announcedBytes: 1.2 * 1024 * 1024 },
  { id: 'tile-merge', mode: 'endless', leaderboard: '/tile-merge/leaderboard?mode=endless', titleRu: 'Слияние плиток', announcedBytes: 80 * 1024 },
  { id: 'three-line', mode: 'vs_ai', leaderboard: '/three-line/leaderboard?mode=vs_ai', titleRu: 'Три в линию', announcedBytes: 150 * 1024 },
  { id: 'sea-grid', mode: 'daily', leaderboard: '/sea-grid/leaderboard?mode=daily', titleRu: 'Морской бой', announcedBytes: 200 * 1024 },
  { id: 'king-board', mode: 'ai_normal', leaderboard: '/king-board/leaderboard?mode=ai_normal', titleRu: 'Шахматы', announcedBytes: 250 * 1024 },
  { id: 'slide-grid', mode: 'puzzle', leaderboard: '/slide-grid/leaderboard?mode=puzzle', titleRu: 'Пятнашки', announcedBytes: 150 * 1024 },
  { id: 'trivia-run', mode: 'solo', leaderboard: '/trivia-run/leaderboard?mode=solo&language=en', titleRu: 'Викторина', announcedBytes: 180 * 1024 },
  { id: 'card-table', mode: 'nlhe', leaderboard: '/card-table/leaderboard/by-hands', titleRu: 'Покер', announcedBytes: 800 * 1024 },
] as const;

export interface HarnessMessage {
  type: string;
  payload: Record<string, unknown> | null;
  at: number;
}

/**
 * Watches animation-frame callbacks in every frame of the context: window.__frames counts them (the
 * game's frame loop shows in it) and window.__frameMs[i] holds how long callback i ran on the main
 * thread. The buffer is allocated up front so that measuring does not grow the heap it measures.
 */
export async function watchAnimationFrames(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    const w = window as unknown as { __frames: number; __frameMs: Float64Array };
    w.__frames = 0;
    w.__frameMs = new Float64Array(200_000);
    const original = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      original((time) => {
        const start = performance.now();
        callback(time);
        w.__frameMs[w.__frames % w.__frameMs.length] = performance.now() - start;
        w.__frames += 1;
      });
  });
}

/** Main-thread milliseconds of the frame callbacks from number `from` on. */
export function frameTimesSince(frame: Frame, from: number): Promise<number[]> {
  return frame.evaluate((first) => {
    const w = window as unknown as { __frames: number; __frameMs: Float64Array };
    return Array.from(w.__frameMs.subarray(first, Math.min(w.__frames, w.__frameMs.length)));
  }, from);
}

/** Counts the tones games start on the audio graph (window.__tones in each frame). */
export async function watchSound(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    const w = window as unknown as { __tones: number; AudioContext?: typeof AudioContext };
    w.__tones = 0;
    const proto = w.AudioContext?.prototype;
    if (!proto) return;
    const original = proto.createOscillator;
    proto.createOscillator = function createOscillator(this: AudioContext) {
      w.__tones += 1;
      return original.call(this);
    };
  });
}

export const tonesSoFar = (frame: Frame) => frame.evaluate(() => (window as unknown as { __tones: number }).__tones);

export const framesSoFar = (frame: Frame) => frame.evaluate(() => (window as unknown as { __frames: number }).__frames);

interface HarnessWindow {
  harness: {
    messages: HarnessMessage[];
    send(type: string): void;
    setLocale(locale: string): void;
    setTheme(tokens: Record<string, string>): void;
  };
}

/** What the harness page (standing in for the hub) is asked to do, and what it saw. */
export const hub = {
  send: (page: Page, type: string) => page.evaluate((t) => (window as unknown as HarnessWindow).harness.send(t), type),
  setLocale: (page: Page, locale: string) => page.evaluate((l) => (window as unknown as HarnessWindow).harness.setLocale(l), locale),
  setTheme: (page: Page, tokens: Record<string, string>) =>
    page.evaluate((t) => (window as unknown as HarnessWindow).harness.setTheme(t), tokens),
  async waitFor(page: Page, type: string, timeout: number): Promise<HarnessMessage> {
    const handle = await page.waitForFunction(
      (wanted) => (window as unknown as HarnessWindow).harness.messages.find((m) => m.type === wanted),
      type,
      { timeout },
    );
    return (await handle.jsonValue()) as HarnessMessage;
  },
};

/** `query` is added to the game's address; `wager` is how the harness answers duel wagers. */
export interface HarnessOptions {
  wallet?: string;
  query?: string;
  locale?: string;
  wager?: 'accept' | 'refuse';
}

export interface GameStage {
  devnet: DevnetStack;
  context: BrowserContext;
  /** the game in the harness; `query` is added to the game's address */
  open(gameId: string, options?: HarnessOptions): Promise<{ page: Page; frame: Frame }>;
  close(): Promise<void>;
}

/** devnet serving the built game bundles, the harness page on another origin, and one browser window. */
export async function startGameStage(): Promise<GameStage> {
  const devnet = await startDevnetStack([], { withUi: false });
  const harness = await startStaticServer(__dirname);
  // Sound on, as in the hub: effects may start without a press.
  const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
  const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
  await watchAnimationFrames(context);
  await watchSound(context);
  return {
    devnet,
    context,
    open: (gameId, options) => openInHarness(context, harness.origin, devnet.origin, devnet.gamesOrigin, gameId, options),
    async close() {
      await browser.close();
      await harness.close();
      await devnet.close();
    },
  };
}

/**
 * Opens the harness page (served from `harnessOrigin`) framing the game devnet serves, as the hub's runner
 * would: another origin than the hub, the same sandbox. The game comes from devnet's games origin, as in the
 * browser hub: devnet refuses to frame a game from its main origin for a page of the same site.
 * `query` is added to the game's address.
 */
export async function openInHarness(
  context: BrowserContext,
  harnessOrigin: string,
  devnetOrigin: string,
  gamesOrigin: string,
  gameId: string,
  { wallet = '', query = '', locale = 'en', wager = 'accept' }: HarnessOptions = {},
): Promise<{ page: Page; frame: Frame }> {
  const page = await context.newPage();
  // The hub posts a game's board scores as the wallet's owner; so does the harness, through the test.
  await page.exposeFunction('harnessSubmitScore', (path: string, score: number) =>
    signedWrite(devnetOrigin, wallet, `/api${path}`, { walletName: wallet, score }).then(() => true, () => false));
  const game = `${gamesOrigin}/games/${gameId}/index.html?v=${Date.now()}${query ? `&${query}` : ''}`;
  const params = new URLSearchParams({ game, wallet, api: `${devnetOrigin}/api`, locale, wager });
  await page.goto(`${harnessOrigin}/game-harness.html?${params}`);
  const handle = await page.waitForSelector('#game');
  const frame = await handle.contentFrame();
  if (!frame) throw new Error('the harness has no game frame');
  return { page, frame };
}
