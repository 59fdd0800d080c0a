// King Board: chess against the computer at three strengths. Rated games move the player's rating (a game
// left unfinished counts as lost); casual games may take moves back and leave the rating alone.
import { chipRow, hitBox, roundedRect, text, wrapLines } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { STRENGTHS } from './engine.js';
import { ratingBook } from './rating.js';
import { gameStatus, inCheck, legalSuccessors, moveName, parseFen, repetitionKey, START } from './rules.js';
import { createThinker } from './thinker.js';

const LEVELS = Object.keys(STRENGTHS);
// Measured against a reference engine held to a rating (bench/king-board-strength), at each level's own
// time a move: easy ≈ 1440, normal ≈ 1575, hard ≈ 1850 (wide intervals: few games on a loaded machine).
const OPPONENT_RATING = { easy: 1450, normal: 1600, hard: 1850 };
const REPLY_S = 0.35;
const CONFIRM_S = 3; // a second press within this long resigns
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

function openStorage() {
  try {
    return localStorage;
  } catch {
    return null;
  }
}
const ratings = ratingBook(openStorage());

runGame({
  id: 'king-board',
  mode: 'ai_normal',
  leaderboard: '/king-board/leaderboard?mode=ai_normal',
  texts: {
    en: {
      title: 'King Board',
      goal: 'Chess against the computer. Tap a piece, then its square. Rated games move your rating; leaving one unfinished counts as a loss. Casual games can take moves back.',
      easy: 'Easy', normal: 'Normal', hard: 'Hard', white: 'White', black: 'Black', rated: 'Rated', casual: 'Casual',
      yourMove: 'Your move', thinking: 'Computer is thinking…', check: 'Check!',
      won: 'Checkmate: you win', lost: 'Checkmate: computer wins', stalemate: 'Stalemate: draw',
      'fifty-move': 'Draw: fifty moves', repetition: 'Draw: repetition', insufficient: 'Draw: no mating material',
      resigned: 'You resigned', resign: 'Resign', sure: 'Resign? Press again', undo: 'Take back',
      rating: 'Rating {n}', casualInfo: 'Casual · rating {n}', change: 'Rating {n} ({change})',
    },
    ru: {
      title: 'Шахматы',
      goal: 'Шахматы против компьютера. Нажмите на фигуру, затем на клетку. Рейтинговые партии меняют рейтинг; брошенная партия считается проигранной. В обычных партиях можно брать ходы назад.',
      easy: 'Легко', normal: 'Средне', hard: 'Сложно', white: 'Белые', black: 'Чёрные', rated: 'Рейтинг', casual: 'Обычная',
      yourMove: 'Ваш ход', thinking: 'Компьютер думает…', check: 'Шах!',
      won: 'Мат: вы победили', lost: 'Мат: победил компьютер', stalemate: 'Пат: ничья',
      'fifty-move': 'Ничья: правило 50 ходов', repetition: 'Ничья: повторение', insufficient: 'Ничья: не хватает фигур',
      resigned: 'Вы сдались', resign: 'Сдаться', sure: 'Сдаться? Ещё раз', undo: 'Вернуть ход',
      rating: 'Рейтинг {n}', casualInfo: 'Обычная · рейтинг {n}', change: 'Рейтинг {n} ({change})',
    },
  },
  createRound(ctx) {
    let level = LEVELS.includes(query.get('level')) ? query.get('level') : ctx.autoplay ? 'easy' : 'normal';
    let me = 'w'; // the player's colour
    let rated = true;
    let pos = parseFen(START);
    let successors = legalSuccessors(pos);
    let history = []; // repetition keys of earlier positions
    let moves = []; // names of the moves played, for the list
    const takeBacks = []; // the game before each of the player's moves (casual games)
    let selected = -1;
    let cursor = 12; // e2
    let lastMove = null;
    let status = 'playing';
    let startRating = 0; // set by the player's first move of a rated game
    let rating = ratings.rating;
    let earned = 0;
    let botWait = 0;
    let thinking = false;
    let confirmUntil = -1; // resign asked once, until this game time
    let layout = { x: 0, y: 0, cell: 0, chipsY: 0, modeY: 0, statusY: 0, listY: 0, buttonsY: 0 };
    let chipBoxes = [];
    let modeBoxes = [];
    let buttonBoxes = [];
    let promoting = null; // the four promotion moves while the player picks one
    let promotionBoxes = [];

    const started = () => moves.length > 0;
    const myTurn = () => status === 'playing' && pos.turn === me;
    const showInfo = () => ctx.setInfo(rated ? 'rating' : 'casualInfo', { n: rating });
    showInfo();

    function play(choice) {
      const name = moveName(pos, choice.move);
      const captured = pos.board[choice.move.to] || choice.move.enPassant;
      history.push(repetitionKey(pos));
      moves.push(name);
      pos = choice.next;
      lastMove = choice.move;
      selected = -1;
      successors = legalSuccessors(pos);
      status = gameStatus(pos, history);
      ctx.sound(name.endsWith('+') ? 'tick' : captured ? 'hit' : 'place');
      if (status !== 'playing') return finish();
      if (pos.turn !== me) ctx.after(REPLY_S, computerMoves);
    }

    function playerPlays(choice) {
      if (rated && !startRating) startRating = ratings.begin(OPPONENT_RATING[level]);
      takeBacks.push({ pos, successors, history: [...history], moves: [...moves], lastMove });
      play(choice);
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
          const choice = successors.find((s) => s.move.from === move.from && s.move.to === move.to && s.move.promotion === move.promotion);
          if (pos.turn === me) playerPlays(choice); // automatic play
          else play(choice);
        });
      });
    }

    function computerMoves() {
      if (status === 'playing' && pos.turn !== me && !thinking) playEngineMove(level);
    }

    function finish() {
      const result = status === 'checkmate' ? (pos.turn === me ? 0 : 1) : status === 'resigned' ? 0 : 0.5;
      if (startRating) {
        rating = ratings.settle(startRating, OPPONENT_RATING[level], result);
        earned = Math.max(0, rating - startRating);
        ctx.setScore(earned);
        ctx.setInfo('change', { n: rating, change: `${rating >= startRating ? '+' : ''}${rating - startRating}` });
      }
      ctx.sound(result === 1 ? 'win' : result === 0 ? 'lose' : 'score');
      ctx.after(1.6, ctx.end);
    }

    function resign() {
      if (status !== 'playing' || !started()) return;
      if (ctx.time > confirmUntil) {
        confirmUntil = ctx.time + CONFIRM_S;
        return;
      }
      status = 'resigned';
      promoting = null;
      finish();
    }

    // Takes back the player's last move and the computer's answer (casual games only).
    function takeBack() {
      if (rated || status !== 'playing' || !takeBacks.length) return;
      ({ pos, successors, history, moves, lastMove } = /** @type {any} */ (takeBacks.pop()));
      selected = -1;
      promoting = null;
      setThinking(false);
      ctx.sound('turn');
    }

    function chooseColour(colour) {
      if (started() || colour === me) return;
      me = colour;
      cursor = me === 'w' ? 12 : 52;
      if (pos.turn !== me) ctx.after(REPLY_S, computerMoves);
    }

    // A tap picks one of the player's pieces, or moves the picked piece there; a pawn reaching the last
    // rank waits for the piece it becomes.
    function choose(square) {
      if (!myTurn() || square < 0) return;
      const options = successors.filter((s) => s.move.from === selected && s.move.to === square);
      if (options.length > 1) promoting = options;
      else if (options.length) playerPlays(options[0]);
      else {
        selected = successors.some((s) => s.move.from === square) ? square : -1;
        if (selected >= 0) ctx.sound('tap');
      }
    }

    function promoteTo(letter) {
      const choice = promoting?.find((s) => s.move.promotion === letter);
      promoting = null;
      if (choice) playerPlays(choice);
    }

    const flipped = () => me === 'b';
    const squareAt = (x, y) => {
      const col = Math.floor((x - layout.x) / layout.cell);
      const row = Math.floor((y - layout.y) / layout.cell);
      if (col < 0 || col > 7 || row < 0 || row > 7) return -1;
      return flipped() ? row * 8 + (7 - col) : (7 - row) * 8 + col;
    };

    const buttons = () => [
      ...(rated ? [] : [{ label: ctx.t('undo'), chosen: false, enabled: takeBacks.length > 0 && status === 'playing', act: takeBack }]),
      { label: ctx.t(ctx.time <= confirmUntil ? 'sure' : 'resign'), chosen: ctx.time <= confirmUntil, enabled: started() && status === 'playing', act: resign },
    ];

    return {
      leaderboardValue: () => (startRating ? rating : 0), // casual games are not posted
      summary: () => (startRating ? { key: 'change', vars: { n: rating, change: `${rating >= startRating ? '+' : ''}${rating - startRating}` } } : { key: '' }),
      pointer(kind, x, y) {
        if (kind !== 'down') return;
        if (promoting) return promoteTo(PROMOTION_PIECES[hitBox(promotionBoxes, x, y)]);
        const chip = hitBox(chipBoxes, x, y);
        if (chip >= 0 && !started()) level = LEVELS[chip];
        const mode = hitBox(modeBoxes, x, y);
        if (mode >= 0 && mode < 2) chooseColour(mode === 0 ? 'w' : 'b');
        if (mode >= 2 && !started()) {
          rated = mode === 2;
          showInfo();
        }
        const button = hitBox(buttonBoxes, x, y);
        if (button >= 0) buttons()[button].act();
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
        const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
        if (key in steps) {
          const sign = flipped() ? -1 : 1;
          const f = (cursor % 8) + steps[key][0] * sign;
          const r = Math.floor(cursor / 8) + steps[key][1] * sign;
          if (f >= 0 && f < 8 && r >= 0 && r < 8) cursor = r * 8 + f;
          return true;
        }
        if (key === 'Enter' || key === ' ') {
          choose(cursor);
          return true;
        }
        if (key === 'u' || key === 'U' || key === 'Backspace') {
          takeBack();
          return true;
        }
        if (key === 'Escape') {
          // a chosen piece is let go; with none, Esc is the kit's pause
          const had = selected >= 0;
          selected = -1;
          return had;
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
        const chipsY = 10;
        const modeY = chipsY + 44;
        const statusY = modeY + 38 + 26;
        const side = Math.max(160, Math.min(ctx.width - 24, 400, ctx.height - statusY - 20 - 150));
        const y = statusY + 22;
        layout = { x: (ctx.width - side) / 2, y, cell: side / 8, chipsY, modeY, statusY, listY: y + side + 14, buttonsY: y + side + 86 };
      },
      draw() {
        const { g, colours } = ctx;
        const { x, y, cell } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        const choosing = !started();
        chipBoxes = chipRow(g, LEVELS.map((l) => ({ label: ctx.t(l), chosen: l === level, enabled: choosing })), ctx.width / 2, layout.chipsY, colours);
        modeBoxes = chipRow(g, [
          { label: ctx.t('white'), chosen: me === 'w', enabled: choosing },
          { label: ctx.t('black'), chosen: me === 'b', enabled: choosing },
          { label: ctx.t('rated'), chosen: rated, enabled: choosing },
          { label: ctx.t('casual'), chosen: !rated, enabled: choosing },
        ], ctx.width / 2, layout.modeY, colours, { width: Math.min(92, (ctx.width - 40) / 4 - 8), height: 32, gap: 8 });

        let line = myTurn() ? ctx.t(inCheck(pos) ? 'check' : 'yourMove') : ctx.t('thinking');
        let colour = myTurn() && inCheck(pos) ? colours.hot : colours.ink;
        if (status !== 'playing') {
          const won = status === 'checkmate' && pos.turn !== me;
          line = status === 'checkmate' ? ctx.t(won ? 'won' : 'lost') : ctx.t(status);
          colour = won ? colours.accent : status === 'checkmate' || status === 'resigned' ? colours.hot : colours.inkSoft;
        }
        text(g, line, ctx.width / 2, layout.statusY, 20, colour, colours.font);

        const targets = new Set(successors.filter((s) => s.move.from === selected).map((s) => s.move.to));
        const at = (sq) => {
          const f = sq % 8;
          const r = Math.floor(sq / 8);
          return flipped() ? [x + (7 - f) * cell, y + r * cell] : [x + f * cell, y + (7 - r) * cell];
        };
        const coordinate = Math.max(9, cell * 0.2);
        for (let sq = 0; sq < 64; sq += 1) {
          const [sx, sy] = at(sq);
          const light = (sq + Math.floor(sq / 8)) % 2;
          g.fillStyle = light ? LIGHT : DARK;
          g.fillRect(sx, sy, cell, cell);
          if (lastMove && (sq === lastMove.from || sq === lastMove.to)) {
            g.fillStyle = 'rgba(255, 210, 63, 0.45)';
            g.fillRect(sx, sy, cell, cell);
          }
          if (sq === selected) {
            g.fillStyle = 'rgba(190, 255, 6, 0.55)';
            g.fillRect(sx, sy, cell, cell);
          }
          // Coordinates in the corners of the edge squares, in the other square colour.
          g.font = `700 ${coordinate}px ${colours.font}`;
          g.fillStyle = light ? DARK : LIGHT;
          if (sy + cell >= y + cell * 8 - 1) {
            g.textAlign = 'right';
            g.textBaseline = 'bottom';
            g.fillText('abcdefgh'[sq % 8], sx + cell - 2, sy + cell - 1);
          }
          if (sx <= x + 1) {
            g.textAlign = 'left';
            g.textBaseline = 'top';
            g.fillText(String(Math.floor(sq / 8) + 1), sx + 2, sy + 2);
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

        // The move list: numbered pairs, the latest three lines.
        if (moves.length) {
          const pairs = [];
          for (let i = 0; i < moves.length; i += 2) pairs.push(`${i / 2 + 1}. ${moves[i]}${moves[i + 1] ? ` ${moves[i + 1]}` : ''}`);
          g.font = `600 14px ${colours.font}`;
          const lines = wrapLines(g, pairs.join('   '), cell * 8).slice(-3);
          g.fillStyle = colours.inkSoft;
          g.textAlign = 'left';
          g.textBaseline = 'top';
          lines.forEach((l, i) => g.fillText(l, x, layout.listY + i * 19));
        }
        const shown = buttons();
        buttonBoxes = chipRow(g, shown, ctx.width / 2, layout.buttonsY, colours, { width: 170, height: 38, gap: 12 });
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
