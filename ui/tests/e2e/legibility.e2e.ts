import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, watchPageErrors } from './support/browser';
import { type IllegibleText, latinWords, overflowingTexts, ratedTexts } from './support/contrast';
import { approveKey, type DevnetStack, signedWrite, startDevnetStack } from './support/devnet-stack';

// Every text of every surface, in every theme, measured as drawn (see support/contrast.ts); in Russian
// and at the largest text size also checked for English left over and for text that runs off.
interface Look {
  theme: string;
  locale: 'en' | 'ru';
  scale: 'normal' | 'huge';
}
const THEMES = ['classic', 'ghibli', 'cyber', 'pop', 'vapor', 'arcade', 'steam', 'minimal'];
// Every theme once, the two languages and the two text sizes spread over them; TAPQUARRY_LEGIBILITY=all
// adds every theme in English at normal size and three more in Russian at the largest size.
const LOOKS: Look[] = [
  { theme: 'classic', locale: 'en', scale: 'normal' },
  { theme: 'ghibli', locale: 'ru', scale: 'huge' },
  { theme: 'cyber', locale: 'ru', scale: 'huge' },
  { theme: 'pop', locale: 'en', scale: 'normal' },
  { theme: 'vapor', locale: 'ru', scale: 'normal' },
  { theme: 'arcade', locale: 'en', scale: 'normal' },
  { theme: 'steam', locale: 'en', scale: 'huge' },
  { theme: 'minimal', locale: 'ru', scale: 'huge' },
];
if (process.env.TAPQUARRY_LEGIBILITY === 'all') {
  const has = (l: Look) => LOOKS.some((m) => m.theme === l.theme && m.locale === l.locale && m.scale === l.scale);
  const more: Look[] = [
    ...THEMES.map((theme) => ({ theme, locale: 'en' as const, scale: 'normal' as const })),
    ...['pop', 'cyber', 'classic'].map((theme) => ({ theme, locale: 'ru' as const, scale: 'huge' as const })),
  ];
  LOOKS.push(...more.filter((l) => !has(l)));
}
// Names stay as they are in every language: the product's, games', themes', music's and people's, codes,
// event names, addresses, and the wallet's own messages quoted as they appear there.
const NAMES = new RegExp(
  [
    'Tapquarry|Brenvale|BV Wallet|TORQ|Telegram|QR|English|Deskapp|APK|web|\\bRU\\b|\\bEN\\b|ELO|NLHE',
    'Blade Rush|Block Stack|Gem Swap|Orbit Guard|Tile Merge|Sea Grid|King Board|Trivia Run|Card Table|Three Line|Slide Grid|Star Tap',
    'Classic|Ghibli|Cyberpunk|Pop|Vaporwave|Arcade|Steampunk|Minimal',
    'Late Lamps|Neon Mile|Open Field|Tidewater|Kestrel Drive|Mira Vale|Ossa Lune|The Hollow Pines',
    '"Message queue is full"|"Send message failed"',
    '@\\w+|look\\d+|alice|bob|v\\d[\\d.]*|\\w+_\\w+|0:[0-9a-f]+…[0-9a-f]+',
  ].join('|'),
);
const walletOf = (index: number) => `look${index}`;
const shots = resolve(__dirname, '../../test-results/legibility');

let stack: DevnetStack;
let browser: Browser;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  // One fresh wallet per look: each gets its own first-visit welcome and login bonus.
  stack = await startDevnetStack(LOOKS.flatMap((_, i) => ['--wallet', walletOf(i)]));
  browser = await launchChromium();
  // Rows to rank against on the leaderboard.
  for (const [walletName, totalTaps] of [['alice', 4200], ['bob', 1300]] as const) {
    await signedWrite(stack.origin, walletName, '/api/scores', { walletName, totalTaps, streak: 3, sessionTaps: totalTaps });
    await signedWrite(stack.origin, walletName, '/api/game-scores', { gameId: 'star-tap', wallet: walletName, value: Math.round(totalTaps / 10) });
  }
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await stack?.close();
});

class Survey {
  readonly findings: string[] = [];
  /** The text closest to its limit, for the figure printed per look. */
  lowest: IllegibleText | null = null;
  private readonly label: string;
  constructor(
    private readonly page: Page,
    private readonly look: Look,
  ) {
    this.label = `${look.theme}-${look.locale}-${look.scale}`;
  }

  /** Measures the surface and keeps a screenshot of it. */
  async measure(name: string, selector: string): Promise<void> {
    await this.page.locator(selector).first().waitFor();
    await settled(this.page, selector);
    const at = `${this.label} · ${name}`;
    for (const f of await ratedTexts(this.page, selector)) {
      if (!this.lowest || f.ratio / f.needed < this.lowest.ratio / this.lowest.needed) this.lowest = { ...f, where: `${name}: ${f.where}` };
      if (f.ratio >= f.needed) continue;
      this.findings.push(`${at}: "${f.text}" ${f.ratio}:1 < ${f.needed} (${f.colour} on ${f.background}) at ${f.where}`);
    }
    if (this.look.scale === 'huge') {
      for (const f of await overflowingTexts(this.page, selector)) this.findings.push(`${at}: ${f}`);
    }
    if (this.look.locale === 'ru') {
      for (const word of await latinWords(this.page, selector, NAMES)) this.findings.push(`${at}: English "${word}"`);
    }
    await this.page.screenshot({ path: resolve(shots, `${this.label}-${name}.png`) });
  }
}

/** Waits for the surface's entrance animations (fades, slides) to end; endless ones are left running. */
async function settled(page: Page, selector: string): Promise<void> {
  await page.evaluate(async (sel) => {
    const roots = [...document.querySelectorAll(sel)];
    const running = document.getAnimations().filter((a) => {
      const target = (a.effect as KeyframeEffect | null)?.target;
      const timing = a.effect?.getComputedTiming();
      return !!target && roots.some((r) => r.contains(target) || target.contains(r)) && timing?.iterations !== Infinity && a.playState === 'running';
    });
    await Promise.race([Promise.all(running.map((a) => a.finished.catch(() => undefined))), new Promise((r) => setTimeout(r, 3000))]);
  }, selector);
}

/** The dialog drawn on top, marked so that it can be measured alone; null when none is open. */
async function topDialog(page: Page): Promise<string | null> {
  return page.evaluate(() => {
    document.querySelectorAll('[data-probe-top]').forEach((el) => el.removeAttribute('data-probe-top'));
    const dialogs = [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].filter((el) => el.getClientRects().length > 0);
    for (const dialog of dialogs.reverse()) {
      const r = dialog.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + Math.min(r.height / 2, 200));
      if (hit && dialog.contains(hit)) {
        dialog.setAttribute('data-probe-top', '');
        return dialog.className || dialog.getAttribute('aria-label') || 'dialog';
      }
    }
    return null;
  });
}

/**
 * Toasts leave after four seconds, sooner than a slow machine measures them: a copy of the stack, drawn
 * the same way, stays for the measurement.
 */
async function measureToasts(page: Page, survey: Survey, name: string): Promise<void> {
  await page.evaluate(() => {
    const stack = document.querySelector('.toast-stack');
    if (!stack) throw new Error('no toasts');
    const copy = stack.cloneNode(true) as HTMLElement;
    copy.setAttribute('data-probe-toasts', '');
    copy.querySelectorAll<HTMLElement>('.toast').forEach((el) => (el.style.animation = 'none'));
    document.body.append(copy);
  });
  try {
    await survey.measure(name, '[data-probe-toasts]');
  } finally {
    await page.evaluate(() => document.querySelector('[data-probe-toasts]')?.remove());
  }
}

/**
 * The login toast comes while the hub is still loading and may be gone before the hub is ready to be
 * measured: the first toasts are copied as they arrive and stay until measured.
 */
async function keepFirstToasts(page: Page): Promise<void> {
  await page.evaluate(() => {
    const copy = () => {
      const stack = document.querySelector('.toast-stack:not([data-probe-toasts])');
      if (!stack?.querySelector('.toast')) return false;
      const kept = stack.cloneNode(true) as HTMLElement;
      kept.setAttribute('data-probe-toasts', '');
      kept.querySelectorAll<HTMLElement>('.toast').forEach((el) => (el.style.animation = 'none'));
      document.body.append(kept);
      return true;
    };
    const watch = new MutationObserver(() => {
      if (copy()) watch.disconnect();
    });
    watch.observe(document.body, { childList: true, subtree: true });
  });
}

async function signIn(page: Page, survey: Survey, walletName: string): Promise<void> {
  await page.goto(`${stack.origin}/`);
  const form = page.locator('[data-screen="sign-in"]');
  await form.waitFor();
  await survey.measure('sign-in', '#root');
  await form.locator('input[name="wallet"]').fill(walletName);
  await form.locator('button[type="submit"]').click();
  const confirm = page.locator('[data-screen="wallet-confirm"]');
  await confirm.waitFor({ timeout: 30_000 });
  await page.evaluate(() => {
    const w = window as unknown as { __openedLinks: string[] };
    w.__openedLinks = [];
    window.open = ((url?: string | URL) => {
      w.__openedLinks.push(String(url));
      return null;
    }) as typeof window.open;
  });
  await survey.measure('wallet-confirm', '#root');
  await keepFirstToasts(page);
  await confirm.locator('[data-action="open-link"]').click();
  const link = await page.waitForFunction(() => (window as unknown as { __openedLinks: string[] }).__openedLinks[0]);
  await approveKey(stack.origin, walletName, String(await link.jsonValue()));
  await confirm.locator('.btn-primary').last().click();
  await page.locator('.mining-panel').waitFor({ timeout: 30_000 });
}

/** The first visit's welcome: the login toast, then each dialog measured as it comes to the top and closed. */
async function welcome(page: Page, survey: Survey): Promise<void> {
  const kept = page.locator('[data-probe-toasts]');
  await kept.waitFor({ timeout: 15_000 });
  try {
    await survey.measure('toast-login', '[data-probe-toasts]');
  } finally {
    await kept.evaluate((el) => el.remove());
  }
  const closers = ['[data-probe-top] .cookie-close', '[data-probe-top] .gift-later', '[data-probe-top] .btn-ghost'];
  const seen = new Map<string, number>();
  const deadline = Date.now() + 45_000;
  for (let quiet = 0; quiet < 50 && Date.now() < deadline; ) {
    const top = await topDialog(page);
    if (!top) {
      quiet += 1;
      await page.waitForTimeout(100);
      continue;
    }
    quiet = 0;
    // Count-ups and the confetti settle first.
    await page.waitForTimeout(1600);
    if ((await topDialog(page)) !== top) continue;
    const n = (seen.get(top) ?? 0) + 1;
    seen.set(top, n);
    const name = `${top.split(' ')[0].replace(/[^a-z-]/gi, '')}-${n}`;
    await survey.measure(name, '[data-probe-top]');
    const next = page.locator('[data-probe-top] .onboarding-actions .btn-primary');
    if ((await next.count()) > 0 && n === 1) {
      await next.click();
      continue;
    }
    for (const closer of closers) {
      const button = page.locator(closer).first();
      if ((await button.count()) > 0) {
        await button.click();
        break;
      }
    }
  }
  // The onboarding steps wait for the other dialogs and may come last.
  if (!seen.has('overlay onboarding')) {
    const onboarding = page.locator('.onboarding');
    if (await onboarding.waitFor({ timeout: 10_000 }).then(() => true, () => false)) {
      await page.waitForTimeout(600);
      await survey.measure('onboarding-1', '.onboarding');
      await onboarding.locator('.btn-primary').click();
      await survey.measure('onboarding-2', '.onboarding');
      await onboarding.locator('.btn-ghost').click();
      await onboarding.waitFor({ state: 'detached' });
    }
  }
  expect([...seen.keys()], 'the cookie and the gift were measured').toEqual(expect.arrayContaining(['cookie-modal', 'gift-backdrop']));
}

const nav = (page: Page, index: number) => page.locator('.bottom-bar button').nth(index);

// Screenshots of every surface land in test-results/legibility/ (-t pop: one theme).
describe('every text is legible in every theme', () => {
  it.each(LOOKS)('$theme in $locale, $scale text', async (look) => {
    const { theme } = look;
    const context = await browser.newContext({ viewport: { width: 420, height: 780 } });
    await context.addInitScript(({ theme: id, locale, scale }) => {
      if (!localStorage.getItem('tapquarry-theme')) {
        localStorage.setItem('tapquarry-theme', JSON.stringify({ state: { selected: id, unlockedExtras: [id] }, version: 0 }));
        localStorage.setItem('bv_locale', locale);
        localStorage.setItem('tq-text-scale', scale);
      }
    }, look);
    const page = await context.newPage();
    const errors = watchPageErrors(page);
    const survey = new Survey(page, look);

    await signIn(page, survey, walletOf(LOOKS.indexOf(look)));
    await welcome(page, survey);
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);

    // An error as the global handler shows it.
    const probe = look.locale === 'ru' ? 'Проба: сеть пропала' : 'Probe: the network went away';
    await page.evaluate((message) => window.dispatchEvent(new ErrorEvent('error', { message })), probe);
    await page.locator('.toast-error').waitFor();
    await measureToasts(page, survey, 'toast-error');
    await page.locator('.toast').first().waitFor({ state: 'detached', timeout: 15_000 });

    // Mining: idle, the tap-speed picker, then running with its countdown.
    await survey.measure('home', '#root');
    await page.locator('.mining-panel .chip-button').click();
    await survey.measure('tap-picker', '.tap-picker');
    await page.keyboard.press('Escape');
    await page.locator('.mine-button').click();
    await page.locator('.mine-button.is-mining').waitFor({ timeout: 30_000 });
    await page.waitForTimeout(2500);
    await survey.measure('home-mining', '#root');
    await page.locator('.tx-toggle').click();
    await page.locator('.tx-toggle').scrollIntoViewIfNeeded();
    await survey.measure('transactions', '#root');

    // Leaders: the list with its chips, a leader's details, the games tab.
    await nav(page, 2).click();
    await page.locator('.leader-row').first().waitFor({ timeout: 15_000 });
    await survey.measure('leaders', '#root');
    await page.locator('.leader-row').first().click();
    expect(await topDialog(page)).not.toBeNull();
    await survey.measure('leader-details', '[data-probe-top]');
    await page.keyboard.press('Escape');
    await page.locator('.leaders-tab').nth(1).click();
    await page.locator('.game-champs').first().waitFor({ timeout: 15_000 });
    await survey.measure('leaders-games', '#root');
    // A game's whole board, over the games tab.
    await page.locator('.game-champs .link-btn').first().click();
    await page.locator('.full-board-rows li').first().waitFor({ timeout: 15_000 });
    expect(await topDialog(page)).not.toBeNull();
    await survey.measure('leaders-game-board', '[data-probe-top]');
    await page.keyboard.press('Escape');
    await page.locator('.full-board').waitFor({ state: 'detached' });

    await nav(page, 1).click();
    await page.locator('[data-screen="games"]').waitFor();
    await page.waitForTimeout(1000);
    await survey.measure('games', '#root');

    // A round's end: the hub's result card over the game (the frame reports the end at once).
    const starTap = page.locator('[data-game-id="star-tap"]');
    await starTap.locator('.game-btn--primary').click();
    await starTap.locator('.game-btn--icon').waitFor({ timeout: 60_000 });
    await starTap.locator('.game-btn--primary').click();
    const runner = page.locator('[data-screen="game-runner"]');
    await runner.and(page.locator('[data-ready="true"]')).waitFor({ timeout: 15_000 });
    const game = page.frames().find((f) => f.url().includes('/games/star-tap/'));
    if (!game) throw new Error('no game frame');
    await game.evaluate(() => parent.postMessage({ type: 'game:ended', payload: { score: 1234, duration: 60 } }, '*'));
    await survey.measure('game-end', '.game-result');
    await page.locator('.game-result .game-runner__button--quiet').click();
    await runner.waitFor({ state: 'detached' });

    await nav(page, 3).click();
    await page.locator('.profile-view').waitFor();
    await page.waitForTimeout(1300);
    await survey.measure('profile', '#root');
    await page.locator('.skins-panel').scrollIntoViewIfNeeded();
    await survey.measure('skins', '#root');
    await page.locator('.profile-actions .btn').first().click();
    await page.locator('.settings-card').first().waitFor();
    await survey.measure('settings', '#root');
    await page.locator('.settings-action', { hasText: 'QR' }).first().click();
    expect(await topDialog(page)).not.toBeNull();
    await page.waitForTimeout(800);
    await survey.measure('keys-qr', '[data-probe-top]');

    const low = survey.lowest;
    if (low) console.info(`[legibility] ${theme}-${look.locale}-${look.scale}: lowest ${low.ratio}:1 (needs ${low.needed}) "${low.text}" at ${low.where}`);
    expect(survey.findings).toEqual([]);
    expect(errors).toEqual([]);
    await context.close();
  }, 240_000);
});
