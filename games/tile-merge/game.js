// Tile Merge: slide the board, equal tiles merge; endless until no move is left. One move can be undone
// (and brings back the same new tile when played again).
import { roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { keyDirection, swipes } from './kit/gestures.js';
import { createRandom } from './kit/random.js';
import { canMove, createMergeGame, SIZE, slide } from './rules.js';

const BOT_MOVE_S = 0.12;
const POP_S = 0.15;
const TILE_COLOURS = { 2: '#ece8fb', 4: '#d9cff7', 8: '#ff9f1c', 16: '#ff5c7a', 32: '#ff6ad5', 64: '#7b5cff', 128: '#3d8bff', 256: '#2ee6d6', 512: '#3ddc84', 1024: '#ffd23f' };

runGame({
  id: 'tile-merge',
  mode: 'endless',
  leaderboard: '/tile-merge/leaderboard?mode=endless',
  texts: {
    en: { title: 'Tile Merge', goal: 'Swipe or use the arrow keys. Equal tiles merge into one: how high can you go?', undo: 'Undo', biggest: 'Top {n}' },
    ru: { title: 'Слияние плиток', goal: 'Смахивайте или жмите стрелки. Одинаковые плитки сливаются в одну: как далеко вы зайдёте?', undo: 'Отменить', biggest: 'Макс. {n}' },
  },
  createRound(ctx) {
    const game = createMergeGame(createRandom(ctx.random.int(2 ** 32))); // tiles only: the bot's draws stay apart
    let pops = new Map(); // cell → game time its tile appeared or merged
    let botWait = 0;
    let over = false;
    let layout = { x: 0, y: 0, cell: 0, gap: 0, undo: { x: 0, y: 0, w: 0, h: 0 } };

    const showInfo = () => ctx.setInfo('biggest', { n: Math.max(...game.board) });
    showInfo();

    function move(direction) {
      if (over) return false;
      const result = game.move(direction);
      if (!result) return false;
      pops = new Map(result.merged.map((cell) => [cell, ctx.time]));
      if (result.born >= 0) pops.set(result.born, ctx.time);
      ctx.setScore(game.score);
      ctx.sound(result.merged.length ? 'score' : 'move');
      showInfo();
      if (!canMove(game.board)) {
        over = true;
        ctx.sound('lose');
        ctx.after(0.6, ctx.end);
      }
      return true;
    }

    function takeBack() {
      if (over || !game.undo()) return;
      ctx.setScore(game.score);
      ctx.sound('turn');
      pops = new Map();
      showInfo();
    }

    const pointer = swipes({
      swipe: move,
      tap(x, y) {
        const u = layout.undo;
        if (x >= u.x && x <= u.x + u.w && y >= u.y && y <= u.y + u.h) takeBack();
      },
    });

    return {
      pointer,
      key(key) {
        const direction = keyDirection(key);
        if (direction) return move(direction) || true;
        if (key === 'u' || key === 'U' || key === 'Backspace') {
          takeBack();
          return true;
        }
        return false;
      },
      // Prefers the move that leaves the most room, corner-first on ties; enough to play a fair round.
      bot() {
        if (over || (botWait -= 1 / 60) > 0) return;
        botWait = BOT_MOVE_S;
        let bestMove = null;
        let bestRoom = -1;
        for (const direction of ['down', 'left', 'right', 'up']) {
          const result = slide(game.board, direction);
          if (!result.moved) continue;
          const room = result.board.filter((v) => v === 0).length + (direction === 'up' ? -2 : 0) + ctx.random.next();
          if (room > bestRoom) {
            bestRoom = room;
            bestMove = direction;
          }
        }
        if (bestMove) move(bestMove);
      },
      step() {},
      resize() {
        const side = Math.min(ctx.width - 32, ctx.height - 160, 420);
        const gap = side * 0.03;
        const cell = (side - gap * (SIZE + 1)) / SIZE;
        const x = (ctx.width - side) / 2;
        const y = Math.max(24, (ctx.height - side - 90) / 2);
        layout = { x, y, cell, gap, side, undo: { x: ctx.width / 2 - 80, y: y + side + 28, w: 160, h: 48 } };
      },
      draw() {
        const { g, colours } = ctx;
        const { x, y, cell, gap, side } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        roundedRect(g, x, y, side, side, 16, colours.surface || 'rgba(255,255,255,0.04)');
        game.board.forEach((value, i) => {
          const cx = x + gap + (i % SIZE) * (cell + gap);
          const cy = y + gap + Math.floor(i / SIZE) * (cell + gap);
          if (!value) {
            roundedRect(g, cx, cy, cell, cell, 10, colours.border || 'rgba(255,255,255,0.08)');
            return;
          }
          const age = ctx.time - (pops.get(i) ?? -1);
          const scale = age >= 0 && age < POP_S ? 0.7 + 0.3 * (age / POP_S) : 1;
          const s = cell * scale;
          const fill = TILE_COLOURS[value] ?? colours.accent;
          roundedRect(g, cx + (cell - s) / 2, cy + (cell - s) / 2, s, s, 10, fill);
          const digits = String(value).length;
          const ink = value >= 1024 || value <= 4 ? '#1d1830' : '#ffffff';
          text(g, String(value), cx + cell / 2, cy + cell / 2, (cell * (digits > 3 ? 0.3 : 0.4)) * scale, ink, colours.font);
        });
        const u = layout.undo;
        g.globalAlpha = game.canUndo && !over ? 1 : 0.35;
        roundedRect(g, u.x, u.y, u.w, u.h, 14, colours.surface || 'rgba(255,255,255,0.04)');
        g.strokeStyle = colours.border;
        g.lineWidth = 1;
        g.stroke();
        text(g, `↶ ${ctx.t('undo')}`, u.x + u.w / 2, u.y + u.h / 2, 17, colours.ink, colours.font, 700);
        g.globalAlpha = 1;
      },
    };
  },
});
