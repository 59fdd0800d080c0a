// King Board: chess against the computer at three strengths; each game moves the player's rating.
import { chipRow, hitBox, roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { STRENGTHS } from './engine.js';
import { gameStatus, inCheck, legalSuccessors, parseFen, repetitionKey, START } from './rules.js';
import { createThinker } from './thinker.js';

const LEVELS = Object.keys(STRENGTHS);
const OPPONENT_RATING = { easy: 800, normal: 1200, hard: 1600 };
const START_RATING = 1200;
const RATING_KEY = 'king-board:rating';
const K = 32;
const REPLY_S = 0.35;
const GLYPHS = { k: '♚', q: '♛', r: '♜', b: '♝', n: '♞', p: '♟' };
const PROMOTION_PIECES = ['q', 'r', 'b', 'n'];
const LIGHT = '#e9e4f7';
const DARK = '#7b6fb0';

// One engine for every round. For tests and benchmarks: `?engine=main-thread` keeps it on the page's
// thread, `?level=hard` picks the computer's strength.
const query = new URLSearchParams(location.search);
const thinker = createThinker({
  useWorker: query.get('engine') !== 'main-thread',
  onPath: (path) => {
    document.documentElement.dataset.engine = path;
  },
});

/** The player's new rating after a result (1 win, ½ draw, 0 loss) against `opponent` (Elo, K = 32). */
const nextRating = (rating, opponent, result) => Math.round(rating + K * (result - 1 / (1 + 10 ** ((opponent - rating) / 400))));

function readRating() {
  try {
    return Number(localStorage.getItem(RATING_KEY)) || START_RATING;
  } catch {
    return START_RATING;
  }
}

function writeRating(value) {
  try {
    localStorage.setItem(RATING_KEY, String(value));
  } catch {
    // a sandbox may refuse storage; the rating then starts afresh next time
  }
}

runGame({
  id: 'king-board',
  mode: 'ai_normal',
  leaderboard: '/king-board/leaderboard?mode=ai_normal',
  texts: {
    en: {
      title: 'King Board',
      goal: 'Chess against the computer. You play White: tap a piece, then its square. Wins raise your rating.',
      easy: 'Easy', normal: 'Normal', hard: 'Hard',
      yourMove: 'Your move', thinking: 'Computer is thinking…', check: 'Check!',
      won: 'Checkmate: you win', lost: 'Checkmate: computer wins', stalemate: 'Stalemate: draw',
      'fifty-move': 'Draw: fifty moves', repetition: 'Draw: repetition', insufficient: 'Draw: no mating material',
      rating: 'Rating {n}',
    },
    ru: {
      title: 'Шахматы',
      goal: 'Шахматы против компьютера. Вы играете белыми: нажмите на фигуру, затем на клетку. Победы поднимают ваш рейтинг.',
      easy: 'Легко', normal: 'Средне', hard: 'Сложно',
      yourMove: 'Ваш ход', thinking: 'Компьютер думает…', check: 'Шах!',
      won: 'Мат: вы победили', lost: 'Мат: победил компьютер', stalemate: 'Пат: ничья',
      'fifty-move': 'Ничья: правило 50 ходов', repetition: 'Ничья: повторение', insufficient: 'Ничья: не хватает фигур',
      rating: 'Рейтинг {n}',
    },
  },
  createRound(ctx) {
    let level = LEVELS.includes(query.get('level')) ? query.get('level') : ctx.autoplay ? 'easy' : 'normal';
    let pos = parseFen(START);
    let successors = legalSuccessors(pos);
    const history = []; // repetition keys of earlier positions
    let selected = -1;
    let cursor = 12; // e2
    let lastMove = null;
    let status = 'playing';
    let rating = readRating();
    let botWait = 0;
    let thinking = false;
    let layout = { x: 0, y: 0, cell: 0, chipsY: 0, statusY: 0 };
    let chipBoxes = [];
    let promoting = null; // the four promotion moves while the player picks one
    let promotionBoxes = [];

    ctx.setScore(rating);
    ctx.setInfo('rating', { n: rating });

    const myTurn = () => status === 'playing' && pos.turn === 'w';

    function play(choice) {
      history.push(repetitionKey(pos));
      pos = choice.next;
      lastMove = choice.move;
      selected = -1;
      successors = legalSuccessors(pos);
      status = gameStatus(pos, history);
      if (status !== 'playing') return finish();
      if (pos.turn === 'b') ctx.after(REPLY_S, computerMoves);
    }

    // The answer is played in game time: a paused game stays as it was, an ended round never sees it.
    function setThinking(on) {
      thinking = on;
      document.documentElement.dataset.thinking = on ? 'yes' : 'no';
    }

    function playEngineMove(strength) {
      setThinking(true);
      const asked = pos;
      thinker.think(pos, strength, { seed: ctx.random.int(2 ** 31), history: [...history] }).then((answer) => {
        ctx.after(0, () => {
          setThinking(false);
          if (pos !== asked || status !== 'playing' || !answer) return;
          const { move } = answer;
          play(successors.find((s) => s.move.from === move.from && s.move.to === move.to && s.move.promotion === move.promotion));
        });
      });
    }

    function computerMoves() {
      if (status !== 'playing') return;
      playEngineMove(level);
    }

    function finish() {
      const result = status === 'checkmate' ? (pos.turn === 'b' ? 1 : 0) : 0.5;
      rating = Math.max(100, nextRating(rating, OPPONENT_RATING[level], result));
      writeRating(rating);
      ctx.setScore(rating);
      ctx.setInfo('rating', { n: rating });
      ctx.after(1.6, ctx.end);
    }

    // A tap picks one of the player's pieces, or moves the picked piece there; a pawn reaching the last
    // rank waits for the piece it becomes.
    function choose(square) {
      if (!myTurn() || square < 0) return;
      const moves = successors.filter((s) => s.move.from === selected && s.move.to === square);
      if (moves.length > 1) promoting = moves;
      else if (moves.length) play(moves[0]);
      else selected = successors.some((s) => s.move.from === square) ? square : -1;
    }

    function promoteTo(letter) {
      const choice = promoting?.find((s) => s.move.promotion === letter);
      promoting = null;
      if (choice) play(choice);
    }

    const squareAt = (x, y) => {
      const f = Math.floor((x - layout.x) / layout.cell);
      const r = 7 - Math.floor((y - layout.y) / layout.cell);
      return f >= 0 && f < 8 && r >= 0 && r < 8 ? r * 8 + f : -1;
    };

    return {
      leaderboardValue: () => rating,
      pointer(kind, x, y) {
        if (kind !== 'down') return;
        if (promoting) return promoteTo(PROMOTION_PIECES[hitBox(promotionBoxes, x, y)]);
        const chip = hitBox(chipBoxes, x, y);
        if (chip >= 0 && myTurn() && !history.length) level = LEVELS[chip];
        const square = squareAt(x, y);
        if (square >= 0) {
          cursor = square;
          choose(square);
        }
      },
      key(key) {
        if (promoting) {
          promoteTo(PROMOTION_PIECES.find((p) => p === key.toLowerCase()));
          return true;
        }
        const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
        if (key in moves) {
          const f = (cursor % 8) + moves[key][0];
          const r = Math.floor(cursor / 8) + moves[key][1];
          if (f >= 0 && f < 8 && r >= 0 && r < 8) cursor = r * 8 + f;
          return true;
        }
        if (key === 'Enter' || key === ' ') {
          choose(cursor);
          return true;
        }
        if (key === 'Escape') {
          selected = -1;
          return true;
        }
        return false;
      },
      // Automatic play moves White with the easy level's judgement.
      bot() {
        if (!myTurn() || thinking || (botWait -= 1 / 60) > 0) return;
        botWait = REPLY_S;
        playEngineMove('easy');
      },
      step() {},
      resize() {
        const side = Math.min(ctx.width - 24, 400);
        const chipsY = 18;
        const statusY = chipsY + 38 + 34;
        layout = { x: (ctx.width - side) / 2, y: statusY + 30, cell: side / 8, chipsY, statusY };
      },
      draw() {
        const { g, colours } = ctx;
        const { x, y, cell } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        chipBoxes = chipRow(g, LEVELS.map((l) => ({ label: ctx.t(l), chosen: l === level, enabled: !history.length })), ctx.width / 2, layout.chipsY, colours);

        let line = myTurn() ? ctx.t(inCheck(pos) ? 'check' : 'yourMove') : ctx.t('thinking');
        let colour = myTurn() && inCheck(pos) ? colours.hot : colours.ink;
        if (status !== 'playing') {
          line = status === 'checkmate' ? ctx.t(pos.turn === 'b' ? 'won' : 'lost') : ctx.t(status);
          colour = status === 'checkmate' && pos.turn === 'b' ? colours.accent : status === 'checkmate' ? colours.hot : colours.inkSoft;
        }
        text(g, line, ctx.width / 2, layout.statusY, 21, colour, colours.font);

        const targets = new Set(successors.filter((s) => s.move.from === selected).map((s) => s.move.to));
        const at = (sq) => [x + (sq % 8) * cell, y + (7 - Math.floor(sq / 8)) * cell];
        for (let sq = 0; sq < 64; sq += 1) {
          const [sx, sy] = at(sq);
          g.fillStyle = (sq + Math.floor(sq / 8)) % 2 ? LIGHT : DARK;
          g.fillRect(sx, sy, cell, cell);
          if (lastMove && (sq === lastMove.from || sq === lastMove.to)) {
            g.fillStyle = 'rgba(255, 210, 63, 0.45)';
            g.fillRect(sx, sy, cell, cell);
          }
          if (sq === selected) {
            g.fillStyle = 'rgba(190, 255, 6, 0.55)';
            g.fillRect(sx, sy, cell, cell);
          }
        }
        pos.board.forEach((piece, sq) => {
          if (!piece) return;
          const [sx, sy] = at(sq);
          const white = piece !== piece.toLowerCase();
          g.font = `${cell * 0.78}px "DejaVu Sans", sans-serif`;
          g.textAlign = 'center';
          g.textBaseline = 'middle';
          g.lineWidth = 2;
          g.strokeStyle = white ? '#1d1830' : '#f4f1ff';
          g.strokeText(GLYPHS[piece.toLowerCase()], sx + cell / 2, sy + cell * 0.54);
          g.fillStyle = white ? '#ffffff' : '#1d1830';
          g.fillText(GLYPHS[piece.toLowerCase()], sx + cell / 2, sy + cell * 0.54);
        });
        for (const sq of targets) {
          const [sx, sy] = at(sq);
          g.beginPath();
          g.arc(sx + cell / 2, sy + cell / 2, pos.board[sq] ? cell * 0.44 : cell * 0.14, 0, Math.PI * 2);
          g.fillStyle = 'rgba(29, 24, 48, 0.35)';
          g.fill();
        }
        if (myTurn() && !ctx.autoplay) {
          const [sx, sy] = at(cursor);
          g.strokeStyle = colours.accent;
          g.lineWidth = 3;
          g.strokeRect(sx + 1.5, sy + 1.5, cell - 3, cell - 3);
        }
        promotionBoxes = promoting ? drawPromotion(g, colours, ctx.width / 2, y + cell * 4, cell * 1.3) : [];
      },
    };
  },
});

/** The four pieces a pawn may become, in a row over the board centre; gives their boxes (q, r, b, n). */
function drawPromotion(g, colours, centreX, centreY, size) {
  const gap = 10;
  const left = centreX - (size * 4 + gap * 3) / 2;
  g.fillStyle = 'rgba(5, 5, 7, 0.55)';
  g.fillRect(left - 16, centreY - size / 2 - 16, size * 4 + gap * 3 + 32, size + 32);
  return PROMOTION_PIECES.map((letter, i) => {
    const box = { x: left + i * (size + gap), y: centreY - size / 2, w: size, h: size };
    roundedRect(g, box.x, box.y, size, size, 12, LIGHT);
    g.strokeStyle = colours.accent;
    g.lineWidth = 2;
    g.stroke();
    g.font = `${size * 0.72}px "DejaVu Sans", sans-serif`;
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.fillStyle = '#1d1830';
    g.fillText(GLYPHS[letter], box.x + size / 2, box.y + size * 0.54);
    return box;
  });
}
