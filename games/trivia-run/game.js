// Trivia Run: a timed quiz. A run asks twelve questions from every category; a right answer scores
// more the faster it comes and the longer the streak it extends. Questions follow the hub's language.
import { pieceColours, roundedRect, text, wrapLines } from './kit/draw.js';
import { runGame } from './kit/game.js';
import english from './questions.en.js';
import russian from './questions.ru.js';
import { askedMemory, CATEGORIES, pickRun, pointsFor, QUESTION_S, RUN_LENGTH } from './rules.js';

const BANKS = { en: english, ru: russian };
// The right answer's green and the streak's gold; light skins (dark ink) get deeper shades to stay readable.
const SHADES = { dark: { right: '#3ddc84', gold: '#ffd23f' }, light: { right: '#1e8c4e', gold: '#a86a00' } };
const LETTERS = ['A', 'B', 'C', 'D'];
// Keys that choose an option: digits and letters (the kit gives the same letters on a Russian layout).
const OPTION_KEYS = { 1: 0, 2: 1, 3: 2, 4: 3, a: 0, b: 1, c: 2, d: 3 };
const AFTER_RIGHT_S = 1.4;
const AFTER_WRONG_S = 2.6; // longer, to read the right answer
const APPEAR_S = 0.25;
const BOT_MISSES = 0.28;
const BOT_TIMEOUTS = 0.04;

const categoryColour = (category) => pieceColours[(CATEGORIES.indexOf(category) * 2) % pieceColours.length];
function openStorage() {
  try {
    return localStorage;
  } catch {
    return null;
  }
}
// questions asked in earlier runs (this visit and before), asked again only when needed
const recall = askedMemory(openStorage());
const seen = recall.asked;
const fitted = new Map(); // wrapped texts: wrapping measures a lot, and a question looks the same every frame

runGame({
  id: 'trivia-run',
  mode: 'solo',
  leaderboard: '/trivia-run/leaderboard?mode=solo&language=en',
  texts: {
    en: {
      title: 'Trivia Run',
      goal: 'Twelve questions, fifteen seconds each. Answer fast and keep your streak going for bonus points.',
      progress: 'Question {n}/{total}',
      science: 'Science', geography: 'Geography', history: 'History', nature: 'Nature', language: 'Language',
      arts: 'Arts', sport: 'Sport', technology: 'Technology', maths: 'Maths',
      streak: 'Streak ×{n}',
      right: 'Right! +{points}', timeBonus: 'time +{time}', bonus: 'time +{time} · streak +{streak}',
      wrong: 'Not quite. The answer:', timeUp: 'Time’s up! The answer:',
      keys: 'Tap an answer or press 1–4 / A–D',
      next: 'Tap or press Enter for the next question',
      summary: '{right} of {total} right\nBest streak: {streak}',
    },
    ru: {
      title: 'Викторина',
      goal: 'Двенадцать вопросов, на каждый — пятнадцать секунд. Отвечайте быстро и не прерывайте серию: за это дают бонусные очки.',
      progress: 'Вопрос {n}/{total}',
      science: 'Наука', geography: 'География', history: 'История', nature: 'Природа', language: 'Язык',
      arts: 'Искусство', sport: 'Спорт', technology: 'Техника', maths: 'Математика',
      streak: 'Серия ×{n}',
      right: 'Верно! +{points}', timeBonus: 'за время +{time}', bonus: 'за время +{time} · за серию +{streak}',
      wrong: 'Неверно. Правильный ответ:', timeUp: 'Время вышло! Правильный ответ:',
      keys: 'Нажмите на ответ или клавиши 1–4 / A–D',
      next: 'Нажмите или Enter — следующий вопрос',
      summary: 'Верных ответов: {right} из {total}\nЛучшая серия: {streak}',
    },
  },
  createRound(ctx) {
    let language = ctx.locale;
    let run = pickRun(BANKS[language], RUN_LENGTH, ctx.random, seen);
    let index = 0;
    let remaining = QUESTION_S;
    let shownFor = 0; // seconds since the question appeared
    let chosen = -1; // -1 while asking; the option picked, or null when the time ran out
    let revealed = false;
    let waitLeft = 0;
    let points = null;
    let streak = 0;
    let bestStreak = 0;
    let right = 0;
    let focus = -1; // option under the pointer or the arrow keys
    let botPlan = null;
    let layout = { pad: 20, questionTop: 0, questionBottom: 0, options: [], footerY: 0 };

    const question = () => run[index];
    const showProgress = () => ctx.setInfo('progress', { n: index + 1, total: run.length });
    showProgress();

    function answer(choice) {
      if (revealed) return;
      revealed = true;
      chosen = choice;
      const correct = choice === question().answer;
      streak = correct ? streak + 1 : 0;
      bestStreak = Math.max(bestStreak, streak);
      points = correct ? pointsFor(remaining, streak) : null;
      if (correct) {
        right += 1;
        ctx.addScore(points.total);
      }
      ctx.sound(correct ? (streak > 2 ? 'clear' : 'score') : 'wrong');
      waitLeft = correct ? AFTER_RIGHT_S : AFTER_WRONG_S;
    }

    function next() {
      recall.add(question().key);
      if (index + 1 >= run.length) {
        ctx.end();
        return;
      }
      index += 1;
      remaining = QUESTION_S;
      shownFor = 0;
      chosen = -1;
      revealed = false;
      points = null;
      focus = -1;
      botPlan = null;
      showProgress();
    }

    // A run keeps its language once answering has begun; before that it follows the hub (whose language
    // may arrive just after the run started).
    function followLanguage() {
      if (ctx.locale === language || index > 0 || revealed) return;
      language = ctx.locale;
      run = pickRun(BANKS[language], RUN_LENGTH, ctx.random, seen);
      remaining = QUESTION_S;
      shownFor = 0;
      botPlan = null;
    }

    const optionAt = (x, y) => layout.options.findIndex((b) => x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h);

    return {
      step(dt) {
        followLanguage();
        shownFor += dt;
        if (revealed) {
          waitLeft -= dt;
          if (waitLeft <= 0) next();
          return;
        }
        remaining = Math.max(0, remaining - dt);
        if (remaining === 0) answer(null);
      },
      // Automatic play: a fair player who takes a few seconds, is right about three times in four and
      // sometimes lets the clock run out.
      bot() {
        if (revealed) return;
        if (!botPlan) {
          const roll = ctx.random.next();
          const wrong = [0, 1, 2, 3].filter((i) => i !== question().answer);
          const choice = roll < BOT_TIMEOUTS ? null : roll < BOT_MISSES ? ctx.random.pick(wrong) : question().answer;
          botPlan = { at: ctx.random.range(1.2, 6), choice };
        }
        if (botPlan.choice !== null && shownFor >= botPlan.at) answer(botPlan.choice);
      },
      pointer(kind, x, y) {
        const hit = optionAt(x, y);
        if (kind === 'move') focus = hit;
        if (kind !== 'down') return;
        if (revealed) waitLeft = Math.min(waitLeft, 0.15);
        else if (hit >= 0) answer(hit);
      },
      key(key) {
        const pick = OPTION_KEYS[key.toLowerCase()];
        if (pick !== undefined) {
          answer(pick);
          return true;
        }
        if (key === 'ArrowDown' || key === 'ArrowUp') {
          focus = focus < 0 ? 0 : (focus + (key === 'ArrowDown' ? 1 : 3)) % 4;
          return true;
        }
        if (key === 'Enter' || key === ' ') {
          if (revealed) waitLeft = 0;
          else if (focus >= 0) answer(focus);
          return true;
        }
        return false;
      },
      leaderboardPath: () => `/trivia-run/leaderboard?mode=solo&language=${language}`,
      summary: () => ({ key: 'summary', vars: { right, total: run.length, streak: bestStreak } }),
      resize() {
        const pad = 20;
        const gap = 10;
        const optionH = 74;
        const footerH = 70;
        const optionsTop = ctx.height - footerH - 4 * optionH - 3 * gap;
        layout = {
          pad,
          questionTop: 78,
          questionBottom: optionsTop - 14,
          options: [0, 1, 2, 3].map((i) => ({ x: pad, y: optionsTop + i * (optionH + gap), w: ctx.width - 2 * pad, h: optionH })),
          footerY: ctx.height - footerH / 2,
        };
      },
      draw() {
        const { g, colours } = ctx;
        const q = question();
        const { pad } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        g.globalAlpha = 1;

        // Category and streak.
        const colour = categoryColour(q.category);
        g.font = `700 14px ${colours.font}`;
        const label = ctx.t(q.category);
        const chipW = g.measureText(label).width + 38;
        roundedRect(g, pad, 14, chipW, 30, 15, colours.surface || 'rgba(255,255,255,0.04)');
        g.strokeStyle = colour;
        g.lineWidth = 1.5;
        g.stroke();
        roundedRect(g, pad + 12, 25, 8, 8, 4, colour);
        g.textAlign = 'left';
        g.textBaseline = 'middle';
        g.fillStyle = colours.ink;
        g.fillText(label, pad + 28, 30);
        if (streak >= 2) {
          g.font = `800 15px ${colours.font}`;
          g.textAlign = 'right';
          g.fillStyle = shades(colours).gold;
          g.fillText(ctx.t('streak', { n: streak }), ctx.width - pad, 30);
        }

        // Countdown bar with the seconds left.
        const barW = ctx.width - 2 * pad - 40;
        const share = remaining / QUESTION_S;
        roundedRect(g, pad, 56, barW, 10, 5, colours.border || 'rgba(255,255,255,0.08)');
        if (share > 0) roundedRect(g, pad, 56, Math.max(10, barW * share), 10, 5, share > 0.33 ? colours.accent : colours.hot);
        text(g, String(Math.ceil(remaining)), ctx.width - pad - 14, 61, 16, share > 0.33 ? colours.ink : colours.hot, colours.font);

        // The question, as large as fits.
        const appear = Math.min(1, shownFor / APPEAR_S);
        g.globalAlpha = appear;
        const qTop = layout.questionTop + (1 - appear) * 8;
        const qH = layout.questionBottom - layout.questionTop;
        roundedRect(g, pad, qTop, ctx.width - 2 * pad, qH, 20, colours.surface || 'rgba(255,255,255,0.04)');
        g.strokeStyle = colours.border;
        g.lineWidth = 1;
        g.stroke();
        const inner = ctx.width - 2 * pad - 40;
        const asked = fitText(g, q.question, inner, qH - 32, [26, 23, 20, 18], colours.font, 800);
        drawLines(g, asked, ctx.width / 2, qTop + qH / 2, 'center', colours.ink);

        layout.options.forEach((box, i) => drawOption(box, i, q));
        g.globalAlpha = 1;

        // Feedback, or how to answer.
        const midX = ctx.width / 2;
        const y = layout.footerY;
        if (revealed && points) {
          text(g, ctx.t('right', { points: points.total }), midX, y - 11, 20, shades(colours).right, colours.font);
          const bonus = ctx.t(points.streak ? 'bonus' : 'timeBonus', { time: points.time, streak: points.streak });
          text(g, bonus, midX, y + 15, 14, colours.inkSoft, colours.font, 600);
        } else if (revealed) {
          text(g, ctx.t(chosen === null ? 'timeUp' : 'wrong'), midX, y - 11, 17, colours.hot, colours.font);
          const shown = fitText(g, q.options[q.answer], ctx.width - 2 * pad, 20, [16, 14, 12], colours.font, 800);
          drawLines(g, { ...shown, lines: shown.lines.slice(0, 1) }, midX, y + 15, 'center', shades(colours).right);
        } else if (!ctx.autoplay) {
          text(g, ctx.t('keys'), midX, y, 14, colours.inkSoft, colours.font, 600);
        }
      },
    };

    function drawOption(box, i, q) {
      const { g, colours } = ctx;
      const isAnswer = i === q.answer;
      const isChosen = i === chosen;
      let fill = colours.surface || 'rgba(255,255,255,0.04)';
      let edge = i === focus && !revealed ? colours.accent : colours.border;
      let tint = null;
      const right = shades(colours).right;
      if (revealed && isAnswer) [edge, tint] = [right, right];
      else if (revealed && isChosen) [edge, tint] = [colours.hot, colours.hot];
      const faded = revealed && !isAnswer && !isChosen;
      const alpha = g.globalAlpha;
      if (faded) g.globalAlpha = alpha * 0.45;
      roundedRect(g, box.x, box.y, box.w, box.h, 16, fill);
      if (tint) {
        g.globalAlpha = alpha * 0.18;
        roundedRect(g, box.x, box.y, box.w, box.h, 16, tint);
        g.globalAlpha = faded ? alpha * 0.45 : alpha;
      }
      g.strokeStyle = edge;
      g.lineWidth = tint || edge === colours.accent ? 2 : 1;
      g.beginPath();
      g.roundRect(box.x, box.y, box.w, box.h, 16);
      g.stroke();

      const badge = 34;
      const bx = box.x + 14;
      const by = box.y + (box.h - badge) / 2;
      roundedRect(g, bx, by, badge, badge, 10, tint || (i === focus && !revealed ? colours.accent : colours.border || 'rgba(255,255,255,0.08)'));
      const onBadge = tint || (i === focus && !revealed) ? colours.inkOn || '#050507' : colours.ink;
      const mark = revealed && isAnswer ? '✓' : revealed && isChosen ? '✕' : LETTERS[i];
      text(g, mark, bx + badge / 2, by + badge / 2 + 1, 17, onBadge, colours.font);

      const left = bx + badge + 14;
      const label = fitText(g, q.options[i], box.x + box.w - 16 - left, box.h - 12, [19, 17, 15, 13], colours.font, 700);
      drawLines(g, label, left, box.y + box.h / 2, 'left', colours.ink);
      g.globalAlpha = alpha;
    }
  },
});

/** The shades that read on this theme's background, judged by its ink: dark ink means a light skin. */
function shades(colours) {
  const hex = /^#([0-9a-f]{6})$/i.exec(colours.ink ?? '');
  const rgb = /^rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(colours.ink ?? '');
  const [r, g, b] = hex ? [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16)) : rgb ? rgb.slice(1).map(Number) : [255, 255, 255];
  return 0.299 * r + 0.587 * g + 0.114 * b < 128 ? SHADES.light : SHADES.dark;
}

/**
 * The largest of `sizes` at which `value` wraps into lines that fit `height` without cutting a word;
 * the smallest otherwise.
 */
function fitText(g, value, width, height, sizes, font, weight) {
  const key = `${width}|${height}|${sizes}|${font}|${weight}|${value}`;
  if (!fitted.has(key)) {
    if (fitted.size > 400) fitted.clear();
    fitted.set(key, layOut(g, value, width, height, sizes, font, weight));
  }
  return fitted.get(key);
}

function layOut(g, value, width, height, sizes, font, weight) {
  const pieces = value.split(/\s+|(?<=-)/).filter(Boolean);
  let result = null;
  for (const size of sizes) {
    g.font = `${weight} ${size}px ${font}`;
    const lineH = Math.round(size * 1.25);
    result = { lines: wrapLines(g, value, width), lineH, font: g.font };
    const whole = pieces.every((piece) => g.measureText(piece).width <= width);
    if (whole && result.lines.length * lineH <= height) break;
  }
  return result;
}

function drawLines(g, { lines, lineH, font }, x, centreY, align, fill) {
  g.font = font;
  g.fillStyle = fill;
  g.textAlign = align;
  g.textBaseline = 'middle';
  const top = centreY - ((lines.length - 1) * lineH) / 2;
  lines.forEach((line, i) => g.fillText(line, x, top + i * lineH));
}
