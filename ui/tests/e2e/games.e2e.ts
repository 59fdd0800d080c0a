// Every game of games/ in Chromium, framed by the hub harness page and served by devnet: the message
// protocol, automatic rounds, texts, theme, pause, and the score reaching the game's leaderboard.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { framesSoFar, GAMES, hub, startGameStage, tonesSoFar, type GameStage } from './support/game-harness';

let stage: GameStage;

beforeAll(async () => {
  stage = await startGameStage();
});

afterAll(async () => {
  await stage?.close();
});

describe.each(GAMES)('$id', (game) => {
  it('plays an automatic round to the end, with sound, and its score reaches the leaderboard', async () => {
    const wallet = `harness-${game.id}`;
    const { page, frame } = await stage.open(game.id, {
      wallet,
      query: 'autoplay=1&seed=7&speed=8',
    });
    await hub.waitFor(page, 'game:ready', 15_000);
    const ended = await hub.waitFor(page, 'game:ended', 90_000);
    const { score, duration, mode } = ended.payload as { score: unknown; duration: unknown; mode: unknown };
    expect(typeof score).toBe('number');
    expect(Number(duration)).toBeGreaterThan(0);
    expect(mode).toBe(game.mode);
    expect(await tonesSoFar(frame)).toBeGreaterThan(0);

    const list = `${stage.devnet.origin}/api${game.leaderboard}`;
    let entry: { walletName: string; value: number } | undefined;
    for (let i = 0; i < 50 && !entry; i += 1) {
      const body = (await (await fetch(list)).json()) as { entries: { walletName: string; value: number }[] };
      entry = body.entries.find((e) => e.walletName === wallet);
      if (!entry) await new Promise((r) => setTimeout(r, 100));
    }
    expect(entry?.value).toBeGreaterThan(0);
    await page.close();
  });

  it('follows the hub: language, theme, pause and resume, exit', async () => {
    const { page, frame } = await stage.open(game.id, {
      query: 'autoplay=1&seed=3&rounds=0',
    });
    await hub.waitFor(page, 'game:ready', 15_000);

    await hub.setLocale(page, 'ru');
    await frame.waitForFunction(() => document.documentElement.lang === 'ru');
    expect(await frame.textContent('[data-kit="play"]')).toBe('Играть');
    expect(await frame.textContent('[data-text="title"]')).toBe(game.titleRu);

    await hub.setTheme(page, { accent: '#ff0000', ink: '#00ff00' });
    await frame.waitForFunction(() => getComputedStyle(document.querySelector('[data-kit="play"]')!).backgroundColor === 'rgb(255, 0, 0)');
    expect(await frame.evaluate(() => getComputedStyle(document.body).color)).toBe('rgb(0, 255, 0)');

    // The automatic round is running: frames flow, stop while paused and flow again after resuming.
    const before = await framesSoFar(frame);
    await page.waitForTimeout(300);
    expect(await framesSoFar(frame)).toBeGreaterThan(before);
    await hub.send(page, 'hub:pause');
    await page.waitForTimeout(100);
    const paused = await framesSoFar(frame);
    await page.waitForTimeout(500);
    expect(await framesSoFar(frame)).toBe(paused);
    await hub.send(page, 'hub:resume');
    await page.waitForTimeout(300);
    expect(await framesSoFar(frame)).toBeGreaterThan(paused);

    await frame.click('[data-kit="exit"]');
    await hub.waitFor(page, 'game:exit', 5_000);
    await page.close();
  });
});

describe('three-line duel', () => {
  it.each([
    ['accepted: the match is a duel and its result is reported', 'accept' as const, true],
    ['refused: no duel, no result', 'refuse' as const, false],
  ])('a wager %s', async (_name, wager, reported) => {
    const { page } = await stage.open('three-line', { query: 'autoplay=1&seed=5&speed=8&rounds=1', wager });
    const offered = await hub.waitFor(page, 'game:duel-wager', 15_000);
    expect(offered.payload).toMatchObject({ amount: 10 });
    await hub.waitFor(page, 'game:ended', 90_000);
    await page.waitForTimeout(200);
    const results = await page.evaluate(() =>
      (window as unknown as { harness: { messages: { type: string; payload: unknown }[] } }).harness.messages.filter((m) => m.type === 'game:duel-result'),
    );
    expect(results.length).toBe(reported ? 1 : 0);
    if (reported) expect(results[0].payload).toMatchObject({ won: expect.any(Boolean), wager: 10 });
    await page.close();
  });
});

describe('card-table by hand', () => {
  it('plays from the keyboard and counts the hands when the player leaves', async () => {
    const wallet = 'harness-card-table-keys';
    const { page, frame } = await stage.open('card-table', { wallet });
    await hub.waitFor(page, 'game:ready', 15_000);
    await frame.click('[data-kit="play"]');
    await page.keyboard.press('3');
    await page.keyboard.press('Enter');
    // Whatever the cards, a few rounds of calls, raises and checks play on; the table keeps dealing.
    for (const key of 'crcrcfcc') {
      await page.waitForTimeout(400);
      await page.keyboard.press(key);
    }
    await expect.poll(() => frame.textContent('[data-kit="info"]'), { timeout: 30_000 }).toMatch(/^Hand \d+ · blinds 10\/20$/);
    await page.keyboard.press('l');
    const ended = await hub.waitFor(page, 'game:ended', 10_000);
    const hands = (ended.payload as { score: number }).score;
    expect(hands).toBeGreaterThan(0);
    const board = async () => {
      const body = (await (await fetch(`${stage.devnet.origin}/api/card-table/leaderboard/by-hands?limit=50`)).json()) as {
        entries: { walletName: string; value: number }[];
      };
      return body.entries.find((e) => e.walletName === wallet)?.value;
    };
    await expect.poll(board, { timeout: 5_000 }).toBe(hands);
    await page.close();
  });
});

describe('trivia-run language', () => {
  it('plays a Russian hub’s run in Russian and posts it to the Russian board', async () => {
    const wallet = 'harness-trivia-ru';
    const { page } = await stage.open('trivia-run', { wallet, locale: 'ru', query: 'autoplay=1&seed=11&speed=8' });
    await hub.waitFor(page, 'game:ended', 90_000);
    const holders = async (language: string) => {
      const list = `${stage.devnet.origin}/api/trivia-run/leaderboard?mode=solo&language=${language}`;
      const body = (await (await fetch(list)).json()) as { entries: { walletName: string }[] };
      return body.entries.map((e) => e.walletName);
    };
    await expect.poll(() => holders('ru')).toContain(wallet);
    expect(await holders('en')).not.toContain(wallet);
    await page.close();
  });
});
