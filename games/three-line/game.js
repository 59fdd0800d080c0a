// Three Line: three in a row against the computer, a match of five games at the chosen level.
import { chipRow, hitBox, roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { canChangeLevel, canOfferWager, computerMove, emptyBoard, LEVELS, other, outcome, place } from './rules.js';

const GAMES_PER_MATCH = 5;
const POINTS = { win: 100, draw: 40 }; // times the level's rank (1–3)
const MARK_COLOURS = { X: '#ff5c7a', O: '#2ee6d6' };
const THINK_S = 0.45;
const NEXT_GAME_S = 1.2;
const WAGER = 10; // tokens staked on winning the match (more wins than losses)

runGame({
  id: 'three-line',
  mode: 'vs_ai',
  leaderboard: '/three-line/leaderboard?mode=vs_ai',
  texts: {
    en: {
      title: 'Three Line',
      goal: 'Get three of your marks in a row before the computer does. Five games a match; harder levels score more.',
      easy: 'Easy', normal: 'Normal', hard: 'Hard',
      yourMove: 'Your move', thinking: 'Computer is thinking…', youWin: 'You win!', youLose: 'Computer wins', draw: 'Draw',
      gameOf: 'Game {n}/{total}',
      wager: '⚔ Wager {n} on the match', asking: 'Placing the wager…', duelOn: '⚔ Duel: {n} at stake', refused: 'Wager refused',
    },
    ru: {
      title: 'Три в линию',
      goal: 'Поставьте три своих знака в ряд раньше компьютера. В матче пять партий; чем сложнее уровень, тем больше очков.',
      easy: 'Легко', normal: 'Средне', hard: 'Сложно',
      yourMove: 'Ваш ход', thinking: 'Компьютер думает…', youWin: 'Вы победили!', youLose: 'Победил компьютер', draw: 'Ничья',
      gameOf: 'Партия {n}/{total}',
      wager: '⚔ Ставка {n} на матч', asking: 'Ставка отправлена…', duelOn: '⚔ Дуэль: на кону {n}', refused: 'Ставка отклонена',
    },
  },
  createRound(ctx) {
    let level = ctx.autoplay ? 'normal' : 'hard';
    let gameNo = 0;
    let board = emptyBoard();
    let person = 'X';
    let turn = 'X';
    let result = null; // outcome of the finished game, shown until the next one starts
    let cursor = 4;
    const history = []; // 'win' | 'draw' | 'loss' per game played
    let layout = { x: 0, y: 0, side: 0, cell: 0, chipsY: 0, statusY: 0, pipsY: 0 };
    let chipBoxes = [];
    let botWait = 0;
    let duel = 'off'; // 'off' | 'asking' | 'on' | 'refused'
    let wagerBox = { x: 0, y: 0, w: 0, h: 0 };

    // No answer or a refusal means no duel; a wager fixes the level for the match.
    const match = () => ({ level, gameNo, personMarked: board.some((c) => c === person), finished: !!result, duel });
    const canWager = () => canOfferWager(match());
    function offerWager() {
      if (!canWager()) return;
      duel = 'asking';
      ctx.duel.wager(WAGER).then((ok) => {
        duel = ok ? 'on' : 'refused';
      });
    }

    function endMatch() {
      if (duel === 'on') {
        const wins = history.filter((v) => v === 'win').length;
        ctx.duel.result(wins > history.filter((v) => v === 'loss').length, WAGER);
      }
      ctx.end();
    }

    function newGame() {
      gameNo += 1;
      board = emptyBoard();
      person = gameNo % 2 ? 'X' : 'O'; // the first move alternates
      turn = 'X';
      result = null;
      ctx.setInfo('gameOf', { n: gameNo, total: GAMES_PER_MATCH });
      if (turn !== person) ctx.after(THINK_S, computerTurn);
    }

    function play(cell) {
      board = place(board, cell, turn);
      ctx.sound(turn === person ? 'place' : 'tap');
      turn = other(turn);
      const done = outcome(board);
      if (done) finish(done);
      else if (turn !== person) ctx.after(THINK_S, computerTurn);
    }

    function computerTurn() {
      if (!result && turn !== person) play(computerMove(board, turn, level, ctx.random));
    }

    function finish(done) {
      result = done;
      const rank = LEVELS.indexOf(level) + 1;
      const verdict = done.winner === 'draw' ? 'draw' : done.winner === person ? 'win' : 'loss';
      history.push(verdict);
      if (verdict !== 'loss') ctx.addScore(POINTS[verdict] * rank);
      ctx.sound(verdict === 'win' ? 'win' : verdict === 'loss' ? 'lose' : 'score');
      ctx.after(NEXT_GAME_S, () => (gameNo < GAMES_PER_MATCH ? newGame() : endMatch()));
    }

    const myTurn = () => !result && turn === person;
    const canChooseLevel = () => canChangeLevel(match());

    function personPlays(cell) {
      if (myTurn() && cell >= 0 && !board[cell] && duel !== 'asking') play(cell);
    }

    newGame();

    return {
      pointer(kind, x, y) {
        if (kind !== 'down') return;
        const chip = hitBox(chipBoxes, x, y);
        if (chip >= 0 && canChooseLevel()) level = LEVELS[chip];
        if (hitBox([wagerBox], x, y) === 0) offerWager();
        const { x: bx, y: by, side, cell } = layout;
        if (x < bx || y < by || x > bx + side || y > by + side) return;
        cursor = Math.floor((y - by) / cell) * 3 + Math.floor((x - bx) / cell);
        personPlays(cursor);
      },
      key(key) {
        const steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -3, ArrowDown: 3 };
        if (key in steps) {
          const next = cursor + steps[key];
          if (next >= 0 && next < 9 && (Math.abs(steps[key]) === 3 || Math.floor(next / 3) === Math.floor(cursor / 3))) cursor = next;
          return true;
        }
        if (key >= '1' && key <= '9') {
          cursor = Number(key) - 1;
          personPlays(cursor);
          return true;
        }
        if (key === 'Enter' || key === ' ') {
          personPlays(cursor);
          return true;
        }
        if (key === 'w' || key === 'W') {
          offerWager();
          return true;
        }
        if ((key === 'l' || key === 'L') && canChooseLevel()) {
          level = LEVELS[(LEVELS.indexOf(level) + 1) % LEVELS.length];
          return true;
        }
        return false;
      },
      // Automatic play stands in for the person with the normal level's judgement, and always offers a wager.
      bot() {
        if (duel === 'off') offerWager();
        if (!myTurn() || duel === 'asking' || (botWait -= 1 / 60) > 0) return;
        botWait = THINK_S;
        play(computerMove(board, person, 'normal', ctx.random));
      },
      step() {},
      resize() {
        const side = Math.min(ctx.width - 48, 360);
        const chipsY = 20;
        const statusY = chipsY + 38 + 40;
        const y = statusY + 36;
        layout = { x: (ctx.width - side) / 2, y, side, cell: side / 3, chipsY, statusY, pipsY: y + side + 44 };
        wagerBox = { x: ctx.width / 2 - 130, y: layout.pipsY + 58, w: 260, h: 46 };
      },
      draw() {
        const { g, colours } = ctx;
        const { x, y, side, cell } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        chipBoxes = chipRow(g, LEVELS.map((l) => ({ label: ctx.t(l), chosen: l === level, enabled: canChooseLevel() })), ctx.width / 2, layout.chipsY, colours);

        let status = myTurn() ? ctx.t('yourMove') : ctx.t('thinking');
        let statusColour = colours.ink;
        if (result) {
          status = result.winner === 'draw' ? ctx.t('draw') : result.winner === person ? ctx.t('youWin') : ctx.t('youLose');
          statusColour = result.winner === person ? colours.accent : result.winner === 'draw' ? colours.inkSoft : colours.hot;
        }
        text(g, status, ctx.width / 2, layout.statusY, 22, statusColour, colours.font);
        if (!result) drawMark(g, person, ctx.width / 2 + g.measureText(status).width / 2 + 22, layout.statusY, 11, 3);

        roundedRect(g, x, y, side, side, 20, colours.surface || 'rgba(255,255,255,0.04)');
        g.strokeStyle = colours.border;
        g.lineWidth = 3;
        g.lineCap = 'round';
        g.beginPath();
        for (const i of [1, 2]) {
          g.moveTo(x + i * cell, y + 14);
          g.lineTo(x + i * cell, y + side - 14);
          g.moveTo(x + 14, y + i * cell);
          g.lineTo(x + side - 14, y + i * cell);
        }
        g.stroke();
        if (myTurn() && !ctx.autoplay) {
          roundedRect(g, x + (cursor % 3) * cell + 8, y + Math.floor(cursor / 3) * cell + 8, cell - 16, cell - 16, 14, 'rgba(255,255,255,0.06)');
        }
        board.forEach((mark, i) => {
          if (mark) drawMark(g, mark, x + (i % 3) * cell + cell / 2, y + Math.floor(i / 3) * cell + cell / 2, cell * 0.28, cell * 0.09);
        });
        if (result?.line) {
          const centre = (i) => [x + (i % 3) * cell + cell / 2, y + Math.floor(i / 3) * cell + cell / 2];
          const [a, b] = [centre(result.line[0]), centre(result.line[2])];
          g.strokeStyle = colours.accent;
          g.lineWidth = 8;
          g.beginPath();
          g.moveTo(...a);
          g.lineTo(...b);
          g.stroke();
        }

        // One pip per game of the match: filled by its result.
        const pip = 30;
        const startX = ctx.width / 2 - (GAMES_PER_MATCH * pip + (GAMES_PER_MATCH - 1) * 12) / 2;
        for (let i = 0; i < GAMES_PER_MATCH; i += 1) {
          const verdict = history[i];
          const fill = verdict === 'win' ? colours.accent : verdict === 'loss' ? colours.hot : verdict === 'draw' ? colours.inkSoft : colours.border;
          roundedRect(g, startX + i * (pip + 12), layout.pipsY, pip, pip, pip / 2, fill);
        }

        const w = wagerBox;
        const label = { off: 'wager', asking: 'asking', on: 'duelOn', refused: 'refused' }[duel];
        g.globalAlpha = canWager() || duel === 'on' ? 1 : 0.4;
        roundedRect(g, w.x, w.y, w.w, w.h, 14, duel === 'on' ? 'rgba(255, 210, 63, 0.16)' : colours.surface || 'rgba(255,255,255,0.04)');
        g.strokeStyle = duel === 'on' ? '#ffd23f' : colours.border;
        g.lineWidth = 1;
        g.stroke();
        text(g, ctx.t(label, { n: WAGER }), w.x + w.w / 2, w.y + w.h / 2, 16, duel === 'refused' ? colours.hot : colours.ink, colours.font, 700);
        g.globalAlpha = 1;
      },
    };
  },
});

function drawMark(g, mark, cx, cy, r, width) {
  g.strokeStyle = MARK_COLOURS[mark];
  g.lineWidth = width;
  g.lineCap = 'round';
  g.beginPath();
  if (mark === 'X') {
    g.moveTo(cx - r, cy - r);
    g.lineTo(cx + r, cy + r);
    g.moveTo(cx + r, cy - r);
    g.lineTo(cx - r, cy + r);
  } else {
    g.arc(cx, cy, r, 0, Math.PI * 2);
  }
  g.stroke();
}
