// Sea Grid: fleet battle against the computer. The daily battle is the same for everyone on a UTC day:
// both fleets and the computer's shots come from the day's seed, so only the player's aim differs.
import { roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { keyDirection } from './kit/gestures.js';
import { createRandom } from './kit/random.js';
import { chooseShot, createSea, dailySeed, placeFleet, SIZE } from './rules.js';

const COMPUTER_SHOT_S = 0.55;
const BOT_SHOT_S = 0.3;
const HIT = '#ff5c7a';
const SHIP = '#3d8bff';

/** A won battle scores 500 and 10 a shot to spare; a lost one 10 a hit. */
const pointsFor = (won, shots, hits) => (won ? 500 + 10 * (SIZE * SIZE - shots) : 10 * hits);

runGame({
  id: 'sea-grid',
  mode: 'daily',
  leaderboard: '/sea-grid/leaderboard?mode=daily',
  texts: {
    en: {
      title: 'Sea Grid',
      goal: 'Find and sink the computer’s fleet before it sinks yours. Today’s battle is the same for every player.',
      enemy: 'Enemy waters', yours: 'Your fleet', yourShot: 'Your shot', theirShot: 'The computer fires…',
      miss: 'Miss', hit: 'Hit!', sunk: 'Sunk!', won: 'Victory!', lost: 'Your fleet is sunk',
      daily: 'Daily {day}', left: 'Ships {mine} : {theirs}',
    },
    ru: {
      title: 'Морской бой',
      goal: 'Найдите и потопите флот компьютера раньше, чем он потопит ваш. Сегодняшний бой одинаков для всех игроков.',
      enemy: 'Воды противника', yours: 'Ваш флот', yourShot: 'Ваш выстрел', theirShot: 'Компьютер стреляет…',
      miss: 'Мимо', hit: 'Попал!', sunk: 'Потоплен!', won: 'Победа!', lost: 'Ваш флот потоплен',
      daily: 'День {day}', left: 'Корабли {mine} : {theirs}',
    },
  },
  createRound(ctx) {
    // Automatic play keeps to its own seed so that runs repeat; people get the day's battle.
    const { day, seed } = dailySeed();
    const random = ctx.autoplay ? ctx.random : createRandom(seed);
    const enemy = createSea(placeFleet(random));
    const mine = createSea(placeFleet(random));
    const computerSees = new Map(); // what the computer knows of my sea
    const iSee = new Map(); // what I know of the enemy's
    let turn = 'me';
    let over = false;
    let shots = 0;
    let hits = 0;
    let last = ''; // text key of the last shot's result
    let cursor = 44;
    let botWait = 0;
    let layout = { big: { x: 0, y: 0, cell: 0 }, small: { x: 0, y: 0, cell: 0 }, statusY: 0 };

    const showInfo = () => ctx.setInfo(ctx.autoplay ? 'left' : 'daily', { day, mine: mine.shipsLeft(), theirs: enemy.shipsLeft() });
    showInfo();

    function record(known, cell, outcome) {
      known.set(cell, outcome.result === 'miss' ? 'miss' : 'hit');
      outcome.ship?.forEach((c) => known.set(c, 'sunk'));
    }

    function fire(cell) {
      if (over || turn !== 'me' || cell < 0) return;
      const outcome = enemy.shoot(cell);
      if (outcome.result === 'repeat') return;
      shots += 1;
      if (outcome.result !== 'miss') hits += 1;
      record(iSee, cell, outcome);
      last = outcome.result;
      ctx.setScore(enemy.defeated() ? pointsFor(true, shots, hits) : pointsFor(false, shots, hits));
      showInfo();
      if (enemy.defeated()) return finish();
      if (outcome.result === 'miss') {
        last = '';
        turn = 'computer';
        ctx.after(COMPUTER_SHOT_S, computerFires);
      }
    }

    function computerFires() {
      if (over) return;
      const cell = chooseShot(computerSees, random);
      const outcome = mine.shoot(cell);
      record(computerSees, cell, outcome);
      showInfo();
      if (mine.defeated()) return finish();
      if (outcome.result === 'miss') turn = 'me';
      else ctx.after(COMPUTER_SHOT_S, computerFires); // a hit shoots again
    }

    function finish() {
      over = true;
      ctx.after(1.4, ctx.end);
    }

    const cellIn = (grid, x, y) => {
      const c = Math.floor((x - grid.x) / grid.cell);
      const r = Math.floor((y - grid.y) / grid.cell);
      return c >= 0 && c < SIZE && r >= 0 && r < SIZE ? r * SIZE + c : -1;
    };

    function drawSea(grid, known, sea, showShips) {
      const { g, colours } = ctx;
      const side = grid.cell * SIZE;
      roundedRect(g, grid.x - 4, grid.y - 4, side + 8, side + 8, 12, 'rgba(46,230,214,0.07)');
      g.strokeStyle = 'rgba(46,230,214,0.22)';
      g.lineWidth = 1;
      g.beginPath();
      for (let i = 0; i <= SIZE; i += 1) {
        g.moveTo(grid.x + i * grid.cell, grid.y);
        g.lineTo(grid.x + i * grid.cell, grid.y + side);
        g.moveTo(grid.x, grid.y + i * grid.cell);
        g.lineTo(grid.x + side, grid.y + i * grid.cell);
      }
      g.stroke();
      const pad = Math.max(2, grid.cell * 0.1);
      const cellBox = (cell) => [grid.x + (cell % SIZE) * grid.cell + pad, grid.y + Math.floor(cell / SIZE) * grid.cell + pad, grid.cell - pad * 2];
      if (showShips) {
        for (const ship of sea.ships) for (const cell of ship) roundedRect(g, ...cellBox(cell), cellBox(cell)[2], grid.cell * 0.22, SHIP);
      }
      for (const [cell, state] of known) {
        const [x, y, s] = cellBox(cell);
        if (state === 'miss') {
          g.beginPath();
          g.arc(x + s / 2, y + s / 2, Math.max(2, s * 0.12), 0, Math.PI * 2);
          g.fillStyle = colours.inkSoft;
          g.fill();
        } else {
          if (state === 'sunk') roundedRect(g, x, y, s, s, grid.cell * 0.22, HIT);
          g.strokeStyle = state === 'sunk' ? '#ffffff' : HIT;
          g.lineWidth = Math.max(2, s * 0.14);
          g.lineCap = 'round';
          g.beginPath();
          g.moveTo(x + s * 0.25, y + s * 0.25);
          g.lineTo(x + s * 0.75, y + s * 0.75);
          g.moveTo(x + s * 0.75, y + s * 0.25);
          g.lineTo(x + s * 0.25, y + s * 0.75);
          g.stroke();
        }
      }
    }

    return {
      pointer(kind, x, y) {
        if (kind !== 'down') return;
        const cell = cellIn(layout.big, x, y);
        if (cell >= 0) {
          cursor = cell;
          fire(cell);
        }
      },
      key(key) {
        const direction = keyDirection(key);
        if (direction) {
          const r = Math.floor(cursor / SIZE);
          const c = cursor % SIZE;
          const moved = { left: [r, c - 1], right: [r, c + 1], up: [r - 1, c], down: [r + 1, c] }[direction];
          if (moved.every((v) => v >= 0 && v < SIZE)) cursor = moved[0] * SIZE + moved[1];
          return true;
        }
        if (key === 'Enter' || key === ' ') {
          fire(cursor);
          return true;
        }
        return false;
      },
      // Automatic play aims like the computer does.
      bot() {
        if (over || turn !== 'me' || (botWait -= 1 / 60) > 0) return;
        botWait = BOT_SHOT_S;
        fire(chooseShot(iSee, ctx.random));
      },
      step() {},
      resize() {
        const big = Math.min(ctx.width - 48, 360) / SIZE;
        const small = Math.min(22, (ctx.height - big * SIZE - 150) / SIZE);
        const bigY = 40;
        const statusY = bigY + big * SIZE + 30;
        layout = {
          big: { x: (ctx.width - big * SIZE) / 2, y: bigY, cell: big },
          small: { x: (ctx.width - small * SIZE) / 2, y: statusY + 56, cell: small },
          statusY,
        };
      },
      draw() {
        const { g, colours } = ctx;
        const { big, small } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        text(g, ctx.t('enemy'), ctx.width / 2, big.y - 20, 15, colours.inkSoft, colours.font, 700);
        drawSea(big, iSee, enemy, over); // the enemy's fleet shows once the battle is over
        if (turn === 'me' && !over && !ctx.autoplay) {
          const x = big.x + (cursor % SIZE) * big.cell;
          const y = big.y + Math.floor(cursor / SIZE) * big.cell;
          g.strokeStyle = colours.accent;
          g.lineWidth = 2;
          g.strokeRect(x + 1, y + 1, big.cell - 2, big.cell - 2);
        }

        let status = turn === 'me' ? ctx.t('yourShot') : ctx.t('theirShot');
        let statusColour = colours.ink;
        if (over) {
          status = enemy.defeated() ? ctx.t('won') : ctx.t('lost');
          statusColour = enemy.defeated() ? colours.accent : colours.hot;
        } else if (last && turn === 'me') {
          status = `${ctx.t(last)}  ·  ${status}`;
        }
        text(g, status, ctx.width / 2, layout.statusY, 20, statusColour, colours.font);
        text(g, ctx.t('yours'), ctx.width / 2, small.y - 18, 15, colours.inkSoft, colours.font, 700);
        drawSea(small, computerSees, mine, true);
      },
    };
  },
});
