// Block Stack: marathon of falling pieces. Clear lines to climb levels; the round ends when the stack
// reaches the top or after 150 lines. Hold one piece, see the next three.
import { pieceColours, roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import {
  cellsOf, clearLines, collides, createBag, dropPosition, emptyBoard, gravitySeconds, gravityStep, HIDDEN_ROWS, HEIGHT, KINDS,
  levelFor, linePoints, lock, rotate, shift, spawnPiece, WIDTH,
} from './rules.js';

const MARATHON_LINES = 150;
const LOCK_DELAY_S = 0.5;
const MAX_LOCK_RESETS = 15;
const BOT_ACTION_S = 0.07;
// A held move waits before repeating, then repeats at a steady rate; the keyboard's own repeat is ignored.
const REPEAT_DELAY_S = 0.17;
const REPEAT_EVERY_S = 0.05;
const REPEATING = ['left', 'right', 'soft'];
const BUTTONS = [
  { action: 'left', label: '◀' }, { action: 'right', label: '▶' }, { action: 'rotate', label: '⟳' },
  { action: 'soft', label: '▼' }, { action: 'hard', label: '⤓' }, { action: 'hold', label: 'H' },
];

/** What the bot dislikes in a board: height, holes and bumps; cleared lines count for it. */
function boardCost(board, cleared) {
  const heights = [];
  let holes = 0;
  for (let x = 0; x < WIDTH; x += 1) {
    let top = HEIGHT;
    for (let y = 0; y < HEIGHT; y += 1) {
      if (board[y][x]) {
        if (top === HEIGHT) top = y;
      } else if (top < y) {
        holes += 1;
      }
    }
    heights.push(HEIGHT - top);
  }
  const total = heights.reduce((a, b) => a + b, 0);
  let bumps = 0;
  for (let x = 1; x < WIDTH; x += 1) bumps += Math.abs(heights[x] - heights[x - 1]);
  return 0.51 * total + 0.36 * holes * 2 + 0.18 * bumps - 0.76 * cleared;
}

runGame({
  id: 'block-stack',
  mode: 'marathon',
  leaderboard: '/block-stack/leaderboard?mode=marathon',
  texts: {
    en: {
      title: 'Block Stack',
      goal: 'Fit the falling blocks into full lines. ←→ move, ↑ turn, ↓ drop faster, Space drops, C holds, P pauses. On touch: drag, tap to turn, swipe down to drop.',
      hold: 'Hold', next: 'Next', level: 'Level', lines: 'Lines', info: 'Lv {level} · {lines}',
    },
    ru: {
      title: 'Блок-стек',
      goal: 'Складывайте падающие блоки в полные линии. ←→ двигать, ↑ повернуть, ↓ быстрее, Пробел бросить, C отложить, P пауза. На экране: тяните, касание поворачивает, смахните вниз.',
      hold: 'Запас', next: 'Далее', level: 'Уровень', lines: 'Линии', info: 'Ур. {level} · {lines}',
    },
  },
  createRound(ctx) {
    let board = emptyBoard();
    const nextKind = createBag(ctx.random);
    const queue = [nextKind(), nextKind(), nextKind()];
    let piece = /** @type {NonNullable<ReturnType<typeof spawnPiece>>} */ (spawnPiece(nextKind(), board));
    let held = null;
    let canHold = true;
    let lines = 0;
    let level = 1;
    let fall = 0;
    let lockTimer = 0;
    let lockResets = 0;
    let over = false;
    let flash = 0; // seconds of line-clear flash left
    let plan = null;
    let botWait = 0;
    let drag = null;
    let pressed = null; // a held button or key: { action, wait, key } repeats the move
    let layout = { x: 0, y: 0, cell: 24, side: 0, buttons: [] };

    const showInfo = () => ctx.setInfo('info', { level, lines });
    showInfo();

    function take() {
      queue.push(nextKind());
      return /** @type {string} */ (queue.shift());
    }

    function spawn(kind) {
      const next = spawnPiece(kind, board);
      fall = 0;
      lockTimer = 0;
      lockResets = 0;
      plan = null;
      if (next) piece = next;
      else finish();
    }

    function finish() {
      if (over) return;
      over = true;
      ctx.sound('lose');
      ctx.after(0.8, ctx.end);
    }

    function settle() {
      board = lock(board, piece);
      const result = clearLines(board);
      board = result.board;
      ctx.sound(result.cleared ? 'clear' : 'drop');
      if (result.cleared) {
        lines += result.cleared;
        ctx.addScore(linePoints(result.cleared, level));
        level = levelFor(lines);
        flash = 0.25;
        showInfo();
      }
      canHold = true;
      if (lines >= MARATHON_LINES) finish();
      else spawn(take());
    }

    function tryMove(dx, dy) {
      const moved = shift(board, piece, dx, dy);
      if (!moved) return false;
      piece = moved;
      if (lockTimer > 0 && lockResets < MAX_LOCK_RESETS) {
        lockTimer = 0;
        lockResets += 1;
      }
      return true;
    }

    const actions = {
      left: () => tryMove(-1, 0) && (ctx.sound('move'), true),
      right: () => tryMove(1, 0) && (ctx.sound('move'), true),
      soft: () => {
        if (tryMove(0, 1)) ctx.addScore(1);
      },
      hard: () => {
        const landed = dropPosition(board, piece);
        ctx.addScore(2 * (landed.y - piece.y));
        piece = landed;
        settle();
      },
      rotate: () => turn(1),
      rotateBack: () => turn(-1),
      hold: () => {
        if (!canHold) return;
        const kind = piece.kind;
        spawn(held ?? take());
        held = kind;
        canHold = false;
      },
    };

    function turn(direction) {
      const turned = rotate(board, piece, direction);
      if (!turned) return;
      if (turned !== piece) ctx.sound('turn');
      piece = turned;
      if (lockTimer > 0 && lockResets < MAX_LOCK_RESETS) {
        lockTimer = 0;
        lockResets += 1;
      }
    }

    function act(name) {
      if (!over) actions[name]();
    }

    // The bot picks the placement with the lowest cost, now and then a careless one, then walks there.
    function choosePlan() {
      const options = [];
      for (let rotation = 0; rotation < 4; rotation += 1) {
        for (let x = -2; x < WIDTH; x += 1) {
          const start = { kind: piece.kind, rotation, x, y: piece.y };
          if (collides(board, start)) continue;
          const landed = dropPosition(board, start);
          const result = clearLines(lock(board, landed));
          options.push({ rotation, x, cost: boardCost(result.board, result.cleared) });
        }
      }
      if (!options.length) return { rotation: piece.rotation, x: piece.x };
      if (ctx.random.next() < 0.12) return ctx.random.pick(options);
      return options.reduce((best, o) => (o.cost < best.cost ? o : best));
    }

    return {
      bot() {
        if (over || (botWait -= 1 / 60) > 0) return;
        botWait = BOT_ACTION_S;
        plan ??= choosePlan();
        if (piece.rotation !== plan.rotation) {
          const before = piece;
          act('rotate');
          if (piece === before) act('hard');
        } else if (piece.x !== plan.x) {
          if (!actions[piece.x < plan.x ? 'right' : 'left']()) act('hard');
        } else {
          act('hard');
        }
      },
      key(key, press) {
        const map = {
          ArrowLeft: 'left', ArrowRight: 'right', ArrowDown: 'soft', ArrowUp: 'rotate', x: 'rotate', X: 'rotate',
          z: 'rotateBack', Z: 'rotateBack', ' ': 'hard', c: 'hold', C: 'hold', Shift: 'hold',
        };
        const action = map[key];
        if (!action) return false;
        if (press?.repeat) return true; // held keys repeat on the game's own delay and rate
        act(action);
        if (REPEATING.includes(action)) pressed = { action, wait: REPEAT_DELAY_S, key };
        return true;
      },
      keyUp(key) {
        if (pressed?.key === key) pressed = null;
      },
      pointer(kind, x, y) {
        if (kind === 'down') {
          const button = layout.buttons.find((b) => x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h);
          if (button) {
            act(button.action);
            drag = null;
            pressed = REPEATING.includes(button.action) ? { action: button.action, wait: REPEAT_DELAY_S, key: '' } : null;
            return;
          }
          drag = { x, y, startX: x, startY: y, moved: false };
          return;
        }
        if (kind === 'up' && pressed?.key === '') pressed = null;
        if (!drag) return;
        if (kind === 'move') {
          // Dragging sideways moves a column per cell width.
          while (x - drag.x > layout.cell) {
            act('right');
            drag.x += layout.cell;
            drag.moved = true;
          }
          while (drag.x - x > layout.cell) {
            act('left');
            drag.x -= layout.cell;
            drag.moved = true;
          }
          return;
        }
        const dy = y - drag.startY;
        if (dy > 60 && Math.abs(dy) > Math.abs(x - drag.startX)) act('hard');
        else if (dy < -60) act('hold');
        else if (!drag.moved && Math.abs(x - drag.startX) < 12) act('rotate');
        drag = null;
      },
      step(dt) {
        if (flash > 0) flash -= dt;
        if (over) return;
        if (pressed && (pressed.wait -= dt) <= 0) {
          act(pressed.action);
          pressed.wait = REPEAT_EVERY_S;
        }
        const next = gravityStep(board, piece, { fall, lockTimer }, dt, gravitySeconds(level), LOCK_DELAY_S);
        ({ piece, fall, lockTimer } = next);
        if (next.lock) settle();
      },
      resize() {
        const cell = Math.floor(Math.min((ctx.height - 100) / (HEIGHT - HIDDEN_ROWS), (ctx.width - 130) / WIDTH));
        const x = Math.max(12, (ctx.width - (WIDTH * cell + 110)) / 2);
        const y = 12;
        const side = x + WIDTH * cell + 14;
        const by = y + (HEIGHT - HIDDEN_ROWS) * cell + 14;
        const bw = (ctx.width - 24 - 5 * 8) / BUTTONS.length;
        const buttons = BUTTONS.map((b, i) => ({ ...b, x: 12 + i * (bw + 8), y: by, w: bw, h: Math.min(60, ctx.height - by - 10) }));
        layout = { x, y, cell, side, buttons };
      },
      draw() {
        const { g, colours } = ctx;
        const { x: ox, y: oy, cell, side } = layout;
        const rows = HEIGHT - HIDDEN_ROWS;
        g.clearRect(0, 0, ctx.width, ctx.height);
        roundedRect(g, ox - 4, oy - 4, WIDTH * cell + 8, rows * cell + 8, 10, colours.surface);
        g.strokeStyle = colours.border;
        g.lineWidth = 1;
        for (let gx = 1; gx < WIDTH; gx += 1) {
          g.beginPath();
          g.moveTo(ox + gx * cell, oy);
          g.lineTo(ox + gx * cell, oy + rows * cell);
          g.stroke();
        }
        const block = (bx, by, colour, alpha = 1) => {
          if (by < HIDDEN_ROWS) return;
          g.globalAlpha = alpha;
          roundedRect(g, ox + bx * cell + 1, oy + (by - HIDDEN_ROWS) * cell + 1, cell - 2, cell - 2, 4, colour);
          g.globalAlpha = 1;
        };
        board.forEach((row, by) => row.forEach((c, bx) => c && block(bx, by, pieceColours[c - 1])));
        const colour = pieceColours[KINDS.indexOf(piece.kind)];
        if (!over) {
          for (const [gx, gy] of cellsOf(dropPosition(board, piece))) block(gx, gy, colour, 0.22);
        }
        for (const [px, py] of cellsOf(piece)) block(px, py, colour);
        if (flash > 0) {
          g.globalAlpha = flash * 2;
          roundedRect(g, ox, oy, WIDTH * cell, rows * cell, 8, colours.accent);
          g.globalAlpha = 1;
        }

        const mini = (kind, mx, my, size) => {
          const c = pieceColours[KINDS.indexOf(kind)];
          const cells = cellsOf({ kind, rotation: 0, x: 0, y: 0 });
          const minX = Math.min(...cells.map((p) => p[0]));
          const maxX = Math.max(...cells.map((p) => p[0]));
          const minY = Math.min(...cells.map((p) => p[1]));
          const maxY = Math.max(...cells.map((p) => p[1]));
          const sx = mx + (90 - (maxX - minX + 1) * size) / 2;
          const sy = my + (44 - (maxY - minY + 1) * size) / 2;
          for (const [cx, cy] of cells) roundedRect(g, sx + (cx - minX) * size, sy + (cy - minY) * size, size - 1, size - 1, 2, c);
        };
        g.font = `700 13px ${colours.font}`;
        g.fillStyle = colours.inkSoft;
        g.textAlign = 'left';
        g.fillText(ctx.t('hold'), side, oy + 10);
        roundedRect(g, side, oy + 22, 90, 56, 8, colours.surface);
        if (held) {
          g.globalAlpha = canHold ? 1 : 0.4;
          mini(held, side, oy + 28, 14);
          g.globalAlpha = 1;
        }
        g.fillStyle = colours.inkSoft;
        g.fillText(ctx.t('next'), side, oy + 100);
        queue.forEach((kind, i) => {
          roundedRect(g, side, oy + 112 + i * 62, 90, 56, 8, colours.surface);
          mini(kind, side, oy + 118 + i * 62, 14);
        });
        const statsY = oy + 312;
        text(g, String(level), side + 45, statsY + 24, 26, colours.accent, colours.font);
        text(g, ctx.t('level'), side + 45, statsY, 13, colours.inkSoft, colours.font, 700);
        text(g, String(lines), side + 45, statsY + 84, 26, colours.ink, colours.font);
        text(g, ctx.t('lines'), side + 45, statsY + 60, 13, colours.inkSoft, colours.font, 700);

        for (const b of layout.buttons) {
          roundedRect(g, b.x, b.y, b.w, b.h, 12, colours.surface);
          g.strokeStyle = colours.border;
          g.stroke();
          text(g, b.label, b.x + b.w / 2, b.y + b.h / 2, 22, colours.ink, colours.font, 700);
        }
      },
    };
  },
});
