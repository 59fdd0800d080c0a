// runGame: the frame every game shares. It builds the top bar (exit, score, info), the start, end and
// pause panels and a canvas, and runs rounds: input, the pausable frame loop, automatic play, results to
// the hub and to the game's leaderboard. A game only supplies its texts and a round (see games/README.md).
import { readAutoplay } from './autoplay.js';
import { forgetIfAsked } from './forget.js';
import { connectHub } from './hub-link.js';
import { isPauseKey, latinKey } from './keys.js';
import { createLoop } from './loop.js';
import { createRandom, randomSeed } from './random.js';
import { createSound } from './sound.js';
import { createTexts } from './texts.js';
import { applyTheme, themeColours } from './theme.js';

/**
 * @typedef {{
 *   step(dt: number): void,
 *   draw(): void,
 *   bot?(): void,
 *   pointer?(kind: 'down' | 'move' | 'up', x: number, y: number): void,
 *   key?(key: string, press?: { repeat: boolean }): boolean,
 *   keyUp?(key: string): void,
 *   resize?(): void,
 *   leaderboardValue?(): number,
 *   leaderboardPath?(): string,
 *   summary?(): { key: string, vars?: Record<string, unknown> },
 * }} Round
 *
 * @typedef {{
 *   id: string,
 *   mode: string,
 *   leaderboard: string,
 *   texts: { en: Record<string, string>, ru: Record<string, string> },
 *   createRound(ctx: RoundContext): Round,
 * }} GameDefinition
 *
 * @typedef {ReturnType<typeof makeContext>} RoundContext
 */

function el(tag, className, attrs = {}) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
  return node;
}

function buildPage() {
  const bar = el('div', 'kit-bar');
  const exit = el('button', 'kit-exit', { type: 'button', 'data-kit': 'exit', 'aria-label': 'Exit' });
  exit.textContent = '✕';
  const score = el('div', 'kit-score', { 'data-kit': 'score' });
  score.textContent = '0';
  const info = el('div', 'kit-info', { 'data-kit': 'info' });
  bar.append(exit, score, info);

  const stage = el('div', 'kit-stage');
  const canvas = el('canvas');
  stage.append(canvas);

  const start = el('div', 'kit-panel', { 'data-kit': 'start' });
  start.innerHTML = `<img class="kit-icon" src="icon.png" alt=""><h1 data-text="title"></h1><p data-text="goal"></p><p data-kit="best-line"></p>
    <button class="kit-button" type="button" data-kit="play" data-text="play"></button>`;
  const end = el('div', 'kit-panel', { 'data-kit': 'end' });
  end.hidden = true;
  end.innerHTML = `<h1 data-text="over"></h1><div class="kit-big" data-kit="final">0</div><p class="kit-summary" data-kit="end-summary"></p><p data-kit="end-best"></p>
    <button class="kit-button" type="button" data-kit="again" data-text="again"></button>
    <button class="kit-button secondary" type="button" data-kit="end-exit" data-text="exit"></button>`;
  const paused = el('div', 'kit-panel', { 'data-kit': 'paused' });
  paused.hidden = true;
  paused.innerHTML = `<h1 data-text="paused"></h1><p data-text="pauseHint"></p>
    <button class="kit-button" type="button" data-kit="resume" data-text="resume"></button>`;

  document.body.append(stage, bar, start, end, paused);
  const find = (name) => /** @type {HTMLElement} */ (document.querySelector(`[data-kit="${name}"]`));
  return { canvas, stage, exit, score, info, start, end, paused, find };
}

function readBest(key) {
  try {
    return Number(localStorage.getItem(key)) || 0;
  } catch {
    return 0;
  }
}

function writeBest(key, value) {
  try {
    localStorage.setItem(key, String(value));
  } catch {
    // storage may be refused in a sandbox; the best simply is not kept
  }
}

function makeContext({ canvas, random, texts, colours, loop, autoplay, duel, sound, onScore, onInfo, onEnd }) {
  const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
  const ctx = {
    canvas,
    g,
    random,
    t: texts.t.bind(texts),
    /** the hub's language ('en' or 'ru') */
    get locale() {
      return texts.locale;
    },
    /** a whole number with the current language's digit grouping */
    number: texts.number.bind(texts),
    colours,
    autoplay,
    /** wager matches against the computer: `wager(amount)` resolves true once the hub accepts the stake */
    duel,
    /** plays a named effect of kit/sound.js (tap, move, turn, drop, place, clear, score, hit, miss, wrong, tick, win, lose) */
    sound: (name) => sound.play(name),
    width: 0,
    height: 0,
    score: 0,
    /** runs fn after `seconds` of game time (stops while paused) */
    after: (seconds, fn) => loop.after(seconds, fn),
    /** game time in seconds */
    get time() {
      return loop.time;
    },
    addScore(points) {
      ctx.score += points;
      onScore(ctx.score);
    },
    setScore(value) {
      ctx.score = value;
      onScore(ctx.score);
    },
    setInfo: onInfo,
    end: onEnd,
  };
  return ctx;
}

/** @param {GameDefinition} game */
export function runGame(game) {
  if (forgetIfAsked(game.id)) return; // opened by the hub to remove the game's saves
  const page = buildPage();
  const texts = createTexts(game.texts);
  const auto = readAutoplay(location.search);
  const bestKey = `${game.id}:best`;
  const colours = themeColours();
  let best = readBest(bestKey);
  let hubPaused = false;
  let playerPaused = false; // P or Esc; the hub's pause (window hidden) is kept apart
  const sound = createSound();
  let roundsPlayed = 0;
  /** @type {Round | null} */
  let round = null;
  let ctx = /** @type {RoundContext | null} */ (null);
  let loop = createLoop({ step: () => {}, draw: () => {} });
  let startedAt = 0;
  let nextRoundTimer = 0;
  let info = { key: '', vars: {} }; // kept as a text key so that a language switch rewrites it
  let summary = { key: '', vars: {} }; // the round's own line on the end panel, kept the same way

  const showInfo = () => (page.info.textContent = info.key ? texts.t(info.key, info.vars) : '');

  const showBest = () => {
    page.find('best-line').textContent = best > 0 ? `${texts.t('best')}: ${texts.number(best)}` : '';
  };
  texts.onChange(showBest);
  texts.onChange(showInfo);
  const showSummary = () => (page.find('end-summary').textContent = summary.key ? texts.t(summary.key, summary.vars) : '');
  texts.onChange(showSummary);
  const showScore = () => (page.score.textContent = texts.number(ctx ? ctx.score : 0));
  texts.onChange(showScore);

  const hub = connectHub({
    onTheme(tokens) {
      applyTheme(tokens);
      Object.assign(colours, themeColours());
      round?.draw();
    },
    onLocale: (locale) => {
      texts.setLocale(locale);
      round?.draw();
    },
    onPause() {
      hubPaused = true;
      loop.stop();
      sound.pause();
      page.paused.hidden = !round;
    },
    onResume() {
      hubPaused = false;
      if (playerPaused && round) return;
      page.paused.hidden = true;
      sound.resume();
      if (round) loop.start();
      else if (nextRoundTimer === -1) scheduleNextRound();
    },
    onSound: (settings) => sound.follow(settings),
  });

  function setPlayerPaused(paused) {
    if (!round || auto.enabled || paused === playerPaused) return;
    playerPaused = paused;
    if (paused) {
      loop.stop();
      sound.pause();
      page.paused.hidden = false;
      page.find('resume').focus();
    } else if (!hubPaused) {
      page.paused.hidden = true;
      sound.resume();
      loop.start();
    }
  }

  function fitCanvas() {
    const rect = page.stage.getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    page.canvas.width = Math.round(rect.width * ratio);
    page.canvas.height = Math.round(rect.height * ratio);
    if (ctx) {
      ctx.width = rect.width;
      ctx.height = rect.height;
      ctx.g.setTransform(ratio, 0, 0, ratio, 0, 0);
      round?.resize?.();
      round?.draw();
    }
  }

  function startRound() {
    clearTimeout(nextRoundTimer);
    nextRoundTimer = 0;
    page.start.hidden = true;
    page.end.hidden = true;
    page.paused.hidden = true;
    playerPaused = false;
    page.score.textContent = '0';
    info = { key: '', vars: {} };
    showInfo();
    const seed = auto.enabled ? auto.seed + roundsPlayed : randomSeed();
    loop = createLoop({ step: (dt) => {
      if (auto.enabled) round?.bot?.();
      round?.step(dt);
    }, draw: () => round?.draw() }, { speed: auto.enabled ? auto.speed : 1 });
    ctx = makeContext({
      canvas: page.canvas,
      random: createRandom(seed),
      texts,
      colours,
      loop,
      autoplay: auto.enabled,
      sound,
      duel: { wager: (amount) => hub.wager(amount, `${game.id}-${Date.now()}`), result: (won, amount) => hub.duelResult(won, amount) },
      onScore: showScore,
      onInfo: (key, vars) => {
        info = { key, vars };
        showInfo();
      },
      onEnd: endRound,
    });
    round = game.createRound(ctx);
    fitCanvas();
    startedAt = loop.time;
    if (!hubPaused) loop.start();
    else page.paused.hidden = false;
  }

  function endRound() {
    if (!round || !ctx) return;
    playerPaused = false;
    page.paused.hidden = true;
    loop.stop();
    loop.clearTimers();
    round.draw();
    const score = Math.max(0, Math.round(ctx.score));
    const boardValue = round.leaderboardValue ? round.leaderboardValue() : score;
    const boardPath = round.leaderboardPath ? round.leaderboardPath() : game.leaderboard;
    summary = { key: '', vars: {}, ...round.summary?.() };
    showSummary();
    const duration = Math.max(0.1, Math.round((loop.time - startedAt) * 10) / 10);
    round = null;
    roundsPlayed += 1;
    const isBest = score > best;
    if (isBest) {
      best = score;
      writeBest(bestKey, best);
    }
    page.find('final').textContent = texts.number(score);
    page.find('end-best').textContent = isBest && score > 0 ? texts.t('newBest') : `${texts.t('best')}: ${texts.number(best)}`;
    page.end.hidden = false;
    showBest();
    hub.ended({ duration, score, mode: game.mode });
    void hub.submitScore(boardPath, boardValue);
    if (auto.enabled && (auto.rounds === 0 || roundsPlayed < auto.rounds)) scheduleNextRound();
  }

  function scheduleNextRound() {
    // -1 marks a round that waits for the hub to resume
    if (hubPaused) nextRoundTimer = -1;
    else nextRoundTimer = window.setTimeout(startRound, 1000);
  }

  page.find('play').addEventListener('click', startRound);
  page.find('again').addEventListener('click', startRound);
  page.exit.addEventListener('click', () => hub.exit());
  page.find('resume').addEventListener('click', () => setPlayerPaused(false));
  page.find('end-exit').addEventListener('click', () => hub.exit());

  const toLocal = (event) => {
    const rect = page.canvas.getBoundingClientRect();
    return [event.clientX - rect.left, event.clientY - rect.top];
  };
  for (const [type, kind] of [['pointerdown', 'down'], ['pointermove', 'move'], ['pointerup', 'up'], ['pointercancel', 'up']]) {
    page.canvas.addEventListener(type, (event) => {
      if (!round || hubPaused || auto.enabled || !loop.running) return;
      if (kind === 'down') page.canvas.setPointerCapture?.(event.pointerId);
      const [x, y] = toLocal(event);
      round.pointer?.(/** @type {'down'|'move'|'up'} */ (kind), x, y);
      event.preventDefault();
    });
  }
  window.addEventListener('keydown', (event) => {
    const key = latinKey(event.key, event.code);
    if (round && !auto.enabled && !hubPaused && isPauseKey(key)) {
      // Esc first cancels what the round has under way (a chosen piece), then pauses
      const cancelled = playerPaused || key !== 'Escape' ? false : round.key?.(key, { repeat: event.repeat });
      if (!cancelled && !event.repeat) setPlayerPaused(!playerPaused);
      event.preventDefault();
      return;
    }
    if (round && !hubPaused && !auto.enabled && loop.running) {
      if (round.key?.(key, { repeat: event.repeat })) event.preventDefault();
      return;
    }
    const panel = !page.start.hidden || !page.end.hidden;
    if (panel && (event.key === 'Enter' || event.key === ' ') && !(event.target instanceof HTMLButtonElement)) {
      event.preventDefault();
      startRound();
    }
  });
  window.addEventListener('keyup', (event) => round?.keyUp?.(latinKey(event.key, event.code)));
  window.addEventListener('resize', fitCanvas);

  document.title = game.texts.en.title ?? game.id;
  texts.setLocale('en');
  showBest();
  hub.ready();
  if (auto.enabled) startRound();
}
