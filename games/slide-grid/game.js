// Slide Grid: the sliding-tile puzzle in three sizes; one solved board ends the round, fewer moves and
// less time score more.
import { chipRow, hitBox, roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { keyDirection, swipes } from './kit/gestures.js';
import { hint, isSolved, shuffledBoard, SIZES, slideFrom, solve, tileForDirection } from './rules.js';

const BASE_POINTS = { 3: 500, 4: 1500, 5: 3000 };
const BOT_MOVE_S = 0.15;
const SLIDE_S = 0.09;
const TILE_BLUE = '#3d8bff';

const HINT_COST = 25; // points a hint takes off the result
const HINT_SHOW_S = 1.2;

/** What a solved board is worth: the size's base, less a point a move, a point a second and the hints taken, at least a tenth. */
const pointsFor = (n, moves, seconds, hints) => Math.max(BASE_POINTS[n] / 10, BASE_POINTS[n] - moves - Math.floor(seconds) - hints * HINT_COST);

runGame({
  id: 'slide-grid',
  mode: 'puzzle',
  leaderboard: '/slide-grid/leaderboard?mode=puzzle',
  texts: {
    en: {
      title: 'Slide Grid',
      goal: 'Slide the tiles into order, 1 first and the gap last. Tap a tile, swipe or use the arrows. The clock starts with your first move. Bigger boards score more; a hint (H) costs 25 points.',
      moves: 'Moves {n}', solved: 'Solved!', newBoard: 'New board', hint: 'Hint',
    },
    ru: {
      title: 'Пятнашки',
      goal: 'Расставьте плитки по порядку: 1 первой, пустое место последним. Нажимайте на плитку, смахивайте или жмите стрелки. Часы идут с первого хода. Большие поля дают больше очков; подсказка (H) стоит 25 очков.',
      moves: 'Ходов {n}', solved: 'Собрано!', newBoard: 'Новое поле', hint: 'Подсказка',
    },
  },
  createRound(ctx) {
    let n = 3;
    let tiles = [];
    let moves = 0;
    let startedAt = -1; // the clock starts with the first move
    let hints = 0;
    let hinted = { cell: -1, at: -Infinity }; // the tile a hint points at, shown for a moment
    let lastGap = -1;
    let solvedAt = -1;
    let plan = []; // automatic play's solution, pressed one cell at a time
    let botWait = 0;
    let slides = new Map(); // tile value → { from cell, at game time } for the slide animation
    let layout = { x: 0, y: 0, side: 0, chipsY: 0, statusY: 0, button: { x: 0, y: 0, w: 0, h: 0 } };
    let chipBoxes = [];

    function newBoard(size) {
      n = size;
      tiles = shuffledBoard(n, ctx.random);
      moves = 0;
      startedAt = -1;
      hints = 0;
      hinted = { cell: -1, at: -Infinity };
      lastGap = -1;
      plan = [];
      slides = new Map();
    }

    function press(cell) {
      if (solvedAt >= 0 || cell < 0) return false;
      const before = tiles;
      const result = slideFrom(tiles, n, cell);
      if (!result.moved) return false;
      if (startedAt < 0) startedAt = ctx.time;
      lastGap = tiles.indexOf(0);
      tiles = result.tiles;
      ctx.sound('move');
      tiles.forEach((v, i) => {
        if (v && before[i] !== v) slides.set(v, { from: before.indexOf(v), at: ctx.time });
      });
      moves += result.moved;
      if (isSolved(tiles)) {
        solvedAt = ctx.time;
        ctx.sound('win');
        ctx.setScore(pointsFor(n, moves, ctx.time - startedAt, hints));
        ctx.after(1.2, ctx.end);
      }
      return true;
    }

    const cellAt = (x, y) => {
      const { x: bx, y: by, side } = layout;
      if (x < bx || y < by || x >= bx + side || y >= by + side) return -1;
      const cell = side / n;
      return Math.floor((y - by) / cell) * n + Math.floor((x - bx) / cell);
    };

    function showHint() {
      if (solvedAt >= 0) return;
      hinted = { cell: hint(tiles, n, lastGap), at: ctx.time };
      hints += 1;
      ctx.sound('tick');
    }

    const pointer = swipes({
      swipe: (direction) => press(tileForDirection(tiles, n, direction)),
      tap(x, y) {
        const chip = hitBox(chipBoxes, x, y);
        if (chip >= 0 && solvedAt < 0) return newBoard(SIZES[chip]);
        const button = hitBox([layout.button, layout.hintButton], x, y);
        if (button === 0 && solvedAt < 0) return newBoard(n);
        if (button === 1) return showHint();
        press(cellAt(x, y));
      },
    });

    newBoard(3);

    return {
      pointer,
      key(key) {
        const direction = keyDirection(key);
        if (direction) return press(tileForDirection(tiles, n, direction)) || true;
        if (key >= '3' && key <= '5' && solvedAt < 0) {
          newBoard(Number(key));
          return true;
        }
        if (key === 'h' || key === 'H') {
          showHint();
          return true;
        }
        if ((key === 'r' || key === 'R') && solvedAt < 0) {
          newBoard(n);
          return true;
        }
        return false;
      },
      // Automatic play solves the 3 × 3 board by the shortest route.
      bot() {
        if (solvedAt >= 0 || (botWait -= 1 / 60) > 0) return;
        botWait = BOT_MOVE_S;
        if (!plan.length) plan = solve(tiles, n) ?? [];
        press(plan.shift() ?? -1);
      },
      step() {},
      resize() {
        const side = Math.min(ctx.width - 32, 388);
        const chipsY = 20;
        const statusY = chipsY + 38 + 36;
        const y = statusY + 32;
        layout = {
          x: (ctx.width - side) / 2, y, side, chipsY, statusY,
          button: { x: ctx.width / 2 - 176, y: y + side + 28, w: 170, h: 46 },
          hintButton: { x: ctx.width / 2 + 6, y: y + side + 28, w: 170, h: 46 },
        };
      },
      draw() {
        const { g, colours } = ctx;
        const { x, y, side } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        chipBoxes = chipRow(g, SIZES.map((s) => ({ label: `${s} × ${s}`, chosen: s === n, enabled: solvedAt < 0 })), ctx.width / 2, layout.chipsY, colours);

        const seconds = startedAt < 0 ? 0 : Math.floor((solvedAt >= 0 ? solvedAt : ctx.time) - startedAt);
        const clock = `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
        const status = solvedAt >= 0 ? ctx.t('solved') : `${ctx.t('moves', { n: moves })}  ·  ${clock}`;
        text(g, status, ctx.width / 2, layout.statusY, 20, solvedAt >= 0 ? colours.accent : colours.ink, colours.font);

        roundedRect(g, x, y, side, side, 18, colours.surface || 'rgba(255,255,255,0.04)');
        const gap = side * (n === 5 ? 0.018 : 0.024);
        const cell = (side - gap * (n + 1)) / n;
        const place = (i) => [x + gap + (i % n) * (cell + gap), y + gap + Math.floor(i / n) * (cell + gap)];
        tiles.forEach((v, i) => {
          if (!v) return;
          let [cx, cy] = place(i);
          const slide = slides.get(v);
          const age = slide ? (ctx.time - slide.at) / SLIDE_S : 1;
          if (age < 1) {
            const [fx, fy] = place(slide.from);
            cx = fx + (cx - fx) * age;
            cy = fy + (cy - fy) * age;
          }
          const home = v === i + 1;
          const pointed = i === hinted.cell && ctx.time - hinted.at < HINT_SHOW_S;
          roundedRect(g, cx, cy, cell, cell, n === 5 ? 8 : 12, home ? colours.accent : TILE_BLUE);
          g.strokeStyle = pointed ? '#ffd23f' : home ? colours.accent : 'rgba(255,255,255,0.18)';
          g.lineWidth = pointed ? 4 : 1.5;
          g.stroke();
          text(g, String(v), cx + cell / 2, cy + cell / 2 + 1, cell * 0.42, home ? colours.inkOn || '#050507' : '#ffffff', colours.font);
        });

        const b = layout.button;
        g.globalAlpha = solvedAt < 0 ? 1 : 0.35;
        roundedRect(g, b.x, b.y, b.w, b.h, 14, colours.surface || 'rgba(255,255,255,0.04)');
        g.strokeStyle = colours.border;
        g.lineWidth = 1;
        g.stroke();
        text(g, `↻ ${ctx.t('newBoard')}`, b.x + b.w / 2, b.y + b.h / 2, 16, colours.ink, colours.font, 700);
        const h = layout.hintButton;
        roundedRect(g, h.x, h.y, h.w, h.h, 14, colours.surface || 'rgba(255,255,255,0.04)');
        g.strokeStyle = colours.border;
        g.stroke();
        text(g, `? ${ctx.t('hint')}`, h.x + h.w / 2, h.y + h.h / 2, 16, colours.ink, colours.font, 700);
        g.globalAlpha = 1;
      },
    };
  },
});
