// Gem Swap: swap neighbouring gems to line up three or more. Each level asks for a score within a number
// of moves; the round ends on the first level missed. Four in a line make a line gem, five or an L a bomb.
import { roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { keyDirection } from './kit/gestures.js';
import {
  adjacent, clearRuns, collapse, COLOURS, findMoves, findRuns, goalFor, hasMove, MOVES_PER_LEVEL, newBoard, resolve, SIZE, shuffleBoard, swap,
  wavePoints,
} from './rules.js';

const SWAP_S = 0.14;
const CLEAR_S = 0.2;
const FALL_S = 0.22;
const BANNER_S = 1.2;
const GEM_COLOURS = ['#ff5c7a', '#2ee6d6', '#ffd23f', '#beff06', '#ff6ad5', '#7b5cff'];

/** A distinct outline per colour, so gems read without colour too. */
function gemPath(g, colour, cx, cy, r) {
  g.beginPath();
  const corners = [0, 4, 4, 3, 6, 8][colour];
  if (!corners) {
    g.arc(cx, cy, r, 0, Math.PI * 2);
    return;
  }
  const turn = colour === 2 ? Math.PI / 4 : colour === 1 ? 0 : -Math.PI / 2;
  const radius = colour === 1 ? r * 1.1 : r;
  for (let i = 0; i < corners; i += 1) {
    const a = turn + (i * Math.PI * 2) / corners;
    const px = cx + Math.cos(a) * radius * (colour === 2 ? 1.15 : 1);
    const py = cy + Math.sin(a) * radius * (colour === 2 ? 1.15 : 1);
    if (i === 0) g.moveTo(px, py);
    else g.lineTo(px, py);
  }
  g.closePath();
}

runGame({
  id: 'gem-swap',
  mode: 'levels',
  leaderboard: '/gem-swap/leaderboard?metric=levels_completed',
  texts: {
    en: {
      title: 'Gem Swap',
      goal: 'Swap neighbouring gems to line up three or more. Reach each level’s score before the moves run out. Four in a line or an L shape make special gems.',
      level: 'Level {n}', moves: '{n} moves', info: 'Lv {level} · {moves}', complete: 'Level complete!', shuffle: 'No moves: shuffling',
    },
    ru: {
      title: 'Самоцветы',
      goal: 'Меняйте соседние камни местами, чтобы собрать три в ряд и больше. Наберите очки уровня, пока не кончились ходы. Четыре в ряд или уголок дают особые камни.',
      level: 'Уровень {n}', moves: 'Ходов: {n}', info: 'Ур. {level} · {moves}', complete: 'Уровень пройден!', shuffle: 'Ходов нет: перемешиваем',
    },
  },
  createRound(ctx) {
    const nextColour = () => ctx.random.int(COLOURS);
    let board = newBoard(ctx.random);
    let level = 1;
    let levelsCompleted = 0;
    let levelScore = 0;
    let movesLeft = MOVES_PER_LEVEL;
    let phase = { name: 'idle', t: 0 };
    let selected = null;
    let cursor = [3, 3];
    let banner = null; // { text, t }
    let over = false;
    let drag = null;
    let layout = { x: 0, y: 0, cell: 40 };

    const showInfo = () => ctx.setInfo('info', { level, moves: movesLeft });
    showInfo();

    function setPhase(name, extra = {}) {
      phase = { name, t: 0, ...extra };
    }

    function trySwap(a, b) {
      if (phase.name !== 'idle' || over || !adjacent(a, b)) return;
      selected = null;
      setPhase('swap', { a, b, back: false });
    }

    function afterSwap() {
      const swapped = swap(board, phase.a, phase.b);
      if (phase.back) return setPhase('idle');
      if (!findRuns(swapped).length) {
        ctx.sound('wrong');
        return setPhase('swap', { a: phase.a, b: phase.b, back: true });
      }
      board = swapped;
      movesLeft -= 1;
      showInfo();
      startClear(1, [phase.b, phase.a]); // the special gem goes where the match formed
    }

    function startClear(wave, origins = []) {
      const runs = findRuns(board);
      const result = clearRuns(board, runs, origins);
      ctx.sound(wave > 1 || result.created.length ? 'clear' : 'score');
      const gone = new Set();
      board.forEach((row, y) => row.forEach((g, x) => {
        if (g && (!result.board[y][x] || result.board[y][x] !== g)) gone.add(`${x},${y}`);
      }));
      setPhase('clear', { wave, result, gone });
    }

    function afterClear() {
      const points = wavePoints(phase.result.cleared, phase.wave);
      ctx.addScore(points);
      levelScore += points;
      const fallen = collapse(phase.result.board, nextColour);
      board = fallen.board;
      setPhase('fall', { wave: phase.wave, falls: fallen.falls });
    }

    function afterFall() {
      if (findRuns(board).length) return startClear(phase.wave + 1);
      if (levelScore >= goalFor(level)) {
        levelsCompleted += 1;
        level += 1;
        levelScore = 0;
        movesLeft = MOVES_PER_LEVEL;
        board = newBoard(ctx.random);
        banner = { text: ctx.t('complete'), t: 0 };
        ctx.sound('win');
        showInfo();
      } else if (movesLeft <= 0) {
        over = true;
        ctx.sound('lose');
        ctx.after(0.8, ctx.end);
      } else if (!hasMove(board)) {
        board = shuffleBoard(board, ctx.random);
        banner = { text: ctx.t('shuffle'), t: 0 };
      }
      setPhase('idle');
    }

    const cellAt = (px, py) => {
      const x = Math.floor((px - layout.x) / layout.cell);
      const y = Math.floor((py - layout.y) / layout.cell);
      return x >= 0 && y >= 0 && x < SIZE && y < SIZE ? [x, y] : null;
    };

    function choose(cell) {
      if (!cell) return;
      if (selected && adjacent(selected, cell)) trySwap(selected, cell);
      else selected = selected && selected[0] === cell[0] && selected[1] === cell[1] ? null : cell;
    }

    return {
      leaderboardValue: () => levelsCompleted,
      // Takes the move that scores most right away (cascades unknown), as a quick player would.
      bot() {
        if (phase.name !== 'idle' || over || phase.t < 0.25) return;
        let unique = 100;
        const unknown = () => unique++;
        let best = null;
        for (const [a, b] of findMoves(board)) {
          const { score } = resolve(swap(board, a, b), unknown, [b, a]);
          if (!best || score + ctx.random.next() * 5 > best.score) best = { a, b, score };
        }
        if (best) trySwap(best.a, best.b);
      },
      pointer(kind, px, py) {
        if (kind === 'down') {
          drag = { cell: cellAt(px, py), x: px, y: py };
          return;
        }
        if (!drag) return;
        const dx = px - drag.x;
        const dy = py - drag.y;
        if (kind === 'move' && drag.cell && Math.max(Math.abs(dx), Math.abs(dy)) > layout.cell * 0.45) {
          const [x, y] = drag.cell;
          const to = Math.abs(dx) > Math.abs(dy) ? [x + Math.sign(dx), y] : [x, y + Math.sign(dy)];
          if (to[0] >= 0 && to[0] < SIZE && to[1] >= 0 && to[1] < SIZE) trySwap(drag.cell, to);
          drag = null;
          return;
        }
        if (kind === 'up') {
          choose(drag.cell);
          drag = null;
        }
      },
      key(key) {
        const direction = keyDirection(key);
        if (direction) {
          const [dx, dy] = { left: [-1, 0], right: [1, 0], up: [0, -1], down: [0, 1] }[direction];
          const to = [Math.min(SIZE - 1, Math.max(0, cursor[0] + dx)), Math.min(SIZE - 1, Math.max(0, cursor[1] + dy))];
          if (selected) trySwap(selected, to);
          cursor = to;
          return true;
        }
        if (key === 'Enter' || key === ' ') {
          choose(cursor);
          return true;
        }
        return false;
      },
      step(dt) {
        phase.t += dt;
        if (banner && (banner.t += dt) > BANNER_S) banner = null;
        if (phase.name === 'swap' && phase.t >= SWAP_S) afterSwap();
        else if (phase.name === 'clear' && phase.t >= CLEAR_S) afterClear();
        else if (phase.name === 'fall' && phase.t >= FALL_S) afterFall();
      },
      resize() {
        const cell = Math.floor(Math.min((ctx.width - 24) / SIZE, (ctx.height - 150) / SIZE));
        layout = { cell, x: (ctx.width - cell * SIZE) / 2, y: 104 };
      },
      draw() {
        const { g, colours } = ctx;
        const { x: ox, y: oy, cell } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);

        // Level goal: the bar fills towards the level's score.
        const goal = goalFor(level);
        text(g, ctx.t('level', { n: level }), ctx.width / 2, 26, 20, colours.ink, colours.font);
        roundedRect(g, 24, 50, ctx.width - 48, 14, 7, colours.surface);
        roundedRect(g, 24, 50, Math.max(14, (ctx.width - 48) * Math.min(1, levelScore / goal)), 14, 7, colours.accent);
        text(g, `${Math.min(levelScore, goal)} / ${goal}`, ctx.width / 2, 80, 14, colours.inkSoft, colours.font, 700);

        roundedRect(g, ox - 6, oy - 6, cell * SIZE + 12, cell * SIZE + 12, 14, colours.surface);
        const progress = (span) => Math.min(1, phase.t / span);
        g.save();
        g.beginPath();
        g.rect(ox - 6, oy - 6, cell * SIZE + 12, cell * SIZE + 12);
        g.clip(); // new gems slide in from above the board
        board.forEach((row, y) => row.forEach((gemAt, x) => {
          if (!gemAt) return;
          let gx = x;
          let gy = y;
          let scale = 1;
          if (phase.name === 'swap') {
            const k = phase.back ? 1 - progress(SWAP_S) : progress(SWAP_S);
            const [a, b] = [phase.a, phase.b];
            if (x === a[0] && y === a[1]) [gx, gy] = [a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k];
            if (x === b[0] && y === b[1]) [gx, gy] = [b[0] + (a[0] - b[0]) * k, b[1] + (a[1] - b[1]) * k];
          }
          if (phase.name === 'clear' && phase.gone.has(`${x},${y}`)) scale = 1 - progress(CLEAR_S);
          if (phase.name === 'fall') gy = y - phase.falls[y][x] * (1 - progress(FALL_S) ** 2);
          const cx = ox + gx * cell + cell / 2;
          const cy = oy + gy * cell + cell / 2;
          gemPath(g, gemAt.colour, cx, cy, cell * 0.36 * scale);
          g.fillStyle = GEM_COLOURS[gemAt.colour];
          g.fill();
          g.strokeStyle = 'rgba(255,255,255,0.45)';
          g.lineWidth = 1.5;
          g.stroke();
          if (gemAt.special) {
            g.strokeStyle = '#ffffff';
            g.lineWidth = 3;
            g.beginPath();
            if (gemAt.special === 'row') {
              g.moveTo(cx - cell * 0.3, cy);
              g.lineTo(cx + cell * 0.3, cy);
            } else if (gemAt.special === 'col') {
              g.moveTo(cx, cy - cell * 0.3);
              g.lineTo(cx, cy + cell * 0.3);
            } else {
              g.arc(cx, cy, cell * 0.16, 0, Math.PI * 2);
            }
            g.stroke();
          }
        }));
        g.restore();
        const mark = (cellAtMark, colour) => {
          g.strokeStyle = colour;
          g.lineWidth = 3;
          g.beginPath();
          g.roundRect(ox + cellAtMark[0] * cell + 2, oy + cellAtMark[1] * cell + 2, cell - 4, cell - 4, 10);
          g.stroke();
        };
        if (selected) mark(selected, colours.accent);
        if (!ctx.autoplay) mark(cursor, colours.border);

        text(g, ctx.t('moves', { n: movesLeft }), ctx.width / 2, oy + cell * SIZE + 30, 18, colours.ink, colours.font);
        if (banner) {
          g.globalAlpha = Math.min(1, (BANNER_S - banner.t) * 3);
          roundedRect(g, 40, oy + cell * 3, ctx.width - 80, cell * 2, 18, 'rgba(5,5,7,0.85)');
          text(g, banner.text, ctx.width / 2, oy + cell * 4, 24, colours.accent, colours.font);
          g.globalAlpha = 1;
        }
      },
    };
  },
});
