// Sea Grid: fleet battle against the computer. The daily battle is the same for everyone on a UTC day:
// the computer's fleet and shots come from the day's seed, so only the player's fleet and aim differ. The
// first battle of a day counts for the board; later ones are practice with fresh fleets.
import { chipRow, hitBox, roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';
import { keyDirection } from './kit/gestures.js';
import { createRandom } from './kit/random.js';
import { afloatByLength, cellsAround, chooseShot, createSea, dailyAttempt, dailySeed, moveShip, placeFleet, SIZE } from './rules.js';

const COMPUTER_SHOT_S = 0.55;
const BOT_SHOT_S = 0.3;
const HIT = '#ff5c7a';
const SHIP = '#3d8bff';

/** A won battle scores 500 and 10 a shot to spare; a lost one 10 a hit. */
const pointsFor = (won, shots, hits) => (won ? 500 + 10 * (SIZE * SIZE - shots) : 10 * hits);

function openStorage() {
  try {
    return localStorage;
  } catch {
    return null;
  }
}

runGame({
  id: 'sea-grid',
  mode: 'daily',
  leaderboard: '/sea-grid/leaderboard?mode=daily',
  texts: {
    en: {
      title: 'Sea Grid',
      goal: 'Sink the computer’s fleet before it sinks yours. Ships lie straight and never touch, not even at a corner; a hit shoots again. Today’s first battle counts for the board, the same for every player; later ones are practice.',
      enemy: 'Enemy waters', yours: 'Your fleet', yourShot: 'Your shot', theirShot: 'The computer fires…',
      miss: 'Miss', hit: 'Hit!', sunk: 'Sunk!', won: 'Victory!', lost: 'Your fleet is sunk',
      daily: 'Daily {day}', practice: 'Practice', left: 'Ships {mine} : {theirs}', afloat: 'Afloat:',
      placeHint: 'Tap a ship, then where it goes; tap it again to turn it.', shuffle: 'Shuffle', battle: 'Battle!',
      practiceLine: 'Practice: today’s ranked battle is played',
    },
    ru: {
      title: 'Морской бой',
      goal: 'Потопите флот компьютера раньше, чем он потопит ваш. Корабли стоят прямо и не касаются друг друга даже углами; попавший стреляет ещё раз. Первый бой дня идёт в таблицу и одинаков для всех; следующие — тренировка.',
      enemy: 'Воды противника', yours: 'Ваш флот', yourShot: 'Ваш выстрел', theirShot: 'Компьютер стреляет…',
      miss: 'Мимо', hit: 'Попал!', sunk: 'Потоплен!', won: 'Победа!', lost: 'Ваш флот потоплен',
      daily: 'День {day}', practice: 'Тренировка', left: 'Корабли {mine} : {theirs}', afloat: 'На плаву:',
      placeHint: 'Нажмите на корабль, затем на клетку; ещё нажатие поворачивает.', shuffle: 'Перемешать', battle: 'В бой!',
      practiceLine: 'Тренировка: рейтинговый бой сегодня сыгран',
    },
  },
  createRound(ctx) {
    // Automatic play keeps to its own seed so that runs repeat; people get the day's battle once a day.
    const { day, seed } = dailySeed();
    const attempt = dailyAttempt(openStorage(), day);
    const ranked = ctx.autoplay || attempt.ranked;
    const random = ctx.autoplay || !attempt.ranked ? ctx.random : createRandom(seed);
    const enemy = createSea(placeFleet(random));
    let myShips = placeFleet(ctx.random); // the player's own to arrange before the battle
    let mine = createSea(myShips);
    const computerSees = new Map(); // what the computer knows of my sea
    const iSee = new Map(); // what I know of the enemy's
    let phase = ctx.autoplay ? 'battle' : 'placing';
    let picked = -1; // the ship being moved while placing
    let turn = 'me';
    let over = false;
    let shots = 0;
    let hits = 0;
    let last = ''; // text key of the last shot's result
    let cursor = 44;
    let botWait = 0;
    let layout = { big: { x: 0, y: 0, cell: 0 }, small: { x: 0, y: 0, cell: 0 }, statusY: 0, afloatY: 0, buttonsY: 0 };
    let buttonBoxes = [];

    const showInfo = () => ctx.setInfo(ctx.autoplay ? 'left' : ranked ? 'daily' : 'practice', { day, mine: mine.shipsLeft(), theirs: enemy.shipsLeft() });
    showInfo();

    function record(known, cell, outcome) {
      known.set(cell, outcome.result === 'miss' ? 'miss' : 'hit');
      if (!outcome.ship) return;
      outcome.ship.forEach((c) => known.set(c, 'sunk'));
      // no ship touches a sunk one: the water around it is known
      for (const c of cellsAround(outcome.ship)) if (!known.has(c)) known.set(c, 'clear');
    }

    function fire(cell) {
      if (phase !== 'battle' || over || turn !== 'me' || cell < 0 || iSee.has(cell)) return;
      if (!shots) attempt.spend();
      const outcome = enemy.shoot(cell);
      if (outcome.result === 'repeat') return;
      shots += 1;
      if (outcome.result !== 'miss') hits += 1;
      record(iSee, cell, outcome);
      last = outcome.result;
      ctx.sound(outcome.result === 'miss' ? 'miss' : outcome.result === 'sunk' ? 'clear' : 'hit');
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
      ctx.sound(outcome.result === 'miss' ? 'tap' : 'drop');
      showInfo();
      if (mine.defeated()) return finish();
      if (outcome.result === 'miss') turn = 'me';
      else ctx.after(COMPUTER_SHOT_S, computerFires); // a hit shoots again
    }

    function finish() {
      over = true;
      ctx.sound(enemy.defeated() ? 'win' : 'lose');
      ctx.after(1.4, ctx.end);
    }

    // Placing: a tap picks a ship; a tap elsewhere moves it there; a tap on the picked ship turns it.
    function placeAt(cell) {
      if (cell < 0) return;
      const at = myShips.findIndex((ship) => ship.includes(cell));
      const across = (ship) => ship.length > 1 && ship[1] - ship[0] === 1;
      if (picked >= 0 && at === picked) {
        const ship = myShips[picked];
        const turned = moveShip(myShips, picked, ship[0], !across(ship));
        if (turned) setFleet(turned, 'turn');
        else ctx.sound('wrong');
        return;
      }
      if (at >= 0) {
        picked = at;
        ctx.sound('tap');
        return;
      }
      if (picked < 0) return;
      const moved = moveShip(myShips, picked, cell, across(myShips[picked]));
      if (moved) setFleet(moved, 'place');
      else ctx.sound('wrong');
    }

    function setFleet(ships, effect) {
      myShips = ships;
      mine = createSea(myShips);
      ctx.sound(effect);
    }

    function startBattle() {
      phase = 'battle';
      picked = -1;
      ctx.sound('turn');
    }

    const cellIn = (grid, x, y) => {
      const c = Math.floor((x - grid.x) / grid.cell);
      const r = Math.floor((y - grid.y) / grid.cell);
      return c >= 0 && c < SIZE && r >= 0 && r < SIZE ? r * SIZE + c : -1;
    };

    function drawSea(grid, known, ships, showShips, highlight = []) {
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
        for (const ship of ships) {
          for (const cell of ship) {
            const [x, y, s] = cellBox(cell);
            roundedRect(g, x, y, s, s, grid.cell * 0.22, highlight.includes(cell) ? colours.accent : SHIP);
          }
        }
      }
      for (const [cell, state] of known) {
        const [x, y, s] = cellBox(cell);
        if (state === 'miss' || state === 'clear') {
          g.beginPath();
          g.arc(x + s / 2, y + s / 2, Math.max(2, s * (state === 'miss' ? 0.12 : 0.07)), 0, Math.PI * 2);
          g.fillStyle = colours.inkSoft;
          g.globalAlpha = state === 'miss' ? 1 : 0.5;
          g.fill();
          g.globalAlpha = 1;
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

    function drawAfloat(sea, y) {
      const { g, colours } = ctx;
      const counts = afloatByLength(sea);
      const pip = 7;
      const widthOf = ([length]) => length * (pip + 2) + 22;
      let x = ctx.width / 2 - (counts.reduce((sum, c) => sum + widthOf(c), 0) + 64) / 2;
      text(g, ctx.t('afloat'), x + 30, y, 12, colours.inkSoft, colours.font, 700);
      x += 64;
      for (const entry of counts) {
        const [length, afloat] = entry;
        g.globalAlpha = afloat ? 1 : 0.35;
        for (let i = 0; i < length; i += 1) roundedRect(g, x + i * (pip + 2), y - pip / 2, pip, pip, 2, SHIP);
        text(g, `×${afloat}`, x + length * (pip + 2) + 9, y, 12, colours.ink, colours.font, 700);
        g.globalAlpha = 1;
        x += widthOf(entry);
      }
    }

    return {
      leaderboardValue: () => (ranked ? ctx.score : 0), // practice is not posted
      pointer(kind, x, y) {
        if (kind !== 'down') return;
        if (phase === 'placing') {
          const button = hitBox(buttonBoxes, x, y);
          if (button === 0) {
            setFleet(placeFleet(ctx.random), 'turn');
            picked = -1;
          } else if (button === 1) startBattle();
          else placeAt(cellIn(layout.big, x, y));
          return;
        }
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
          if (phase === 'placing') placeAt(cursor);
          else fire(cursor);
          return true;
        }
        if (phase === 'placing' && (key === 'b' || key === 'B')) {
          startBattle();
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
        const big = Math.min(ctx.width - 48, 340) / SIZE;
        const small = Math.max(10, Math.min(20, (ctx.height - big * SIZE - 200) / SIZE));
        const bigY = 36;
        const afloatY = bigY + big * SIZE + 20;
        const statusY = afloatY + 30;
        const smallY = statusY + 50;
        layout = {
          big: { x: (ctx.width - big * SIZE) / 2, y: bigY, cell: big },
          small: { x: (ctx.width - small * SIZE) / 2, y: smallY, cell: small },
          statusY,
          afloatY,
          buttonsY: afloatY + 40,
        };
      },
      draw() {
        const { g, colours } = ctx;
        const { big, small } = layout;
        g.clearRect(0, 0, ctx.width, ctx.height);
        if (phase === 'placing') {
          text(g, ctx.t('yours'), ctx.width / 2, big.y - 18, 15, colours.inkSoft, colours.font, 700);
          drawSea(big, new Map(), myShips, true, picked >= 0 ? myShips[picked] : []);
          if (!ctx.autoplay) {
            g.strokeStyle = colours.accent;
            g.lineWidth = 2;
            g.strokeRect(big.x + (cursor % SIZE) * big.cell + 1, big.y + Math.floor(cursor / SIZE) * big.cell + 1, big.cell - 2, big.cell - 2);
          }
          text(g, ctx.t(ranked ? 'placeHint' : 'practiceLine'), ctx.width / 2, layout.afloatY, 13, colours.inkSoft, colours.font, 600);
          if (!ranked) text(g, ctx.t('placeHint'), ctx.width / 2, layout.afloatY + 18, 13, colours.inkSoft, colours.font, 600);
          buttonBoxes = chipRow(g, [{ label: ctx.t('shuffle'), chosen: false }, { label: ctx.t('battle'), chosen: true }], ctx.width / 2, layout.buttonsY + 12, colours, { width: 150, height: 44, gap: 14 });
          return;
        }
        text(g, ctx.t('enemy'), ctx.width / 2, big.y - 18, 15, colours.inkSoft, colours.font, 700);
        drawSea(big, iSee, enemy.ships, over); // the enemy's fleet shows once the battle is over
        if (turn === 'me' && !over && !ctx.autoplay) {
          const x = big.x + (cursor % SIZE) * big.cell;
          const y = big.y + Math.floor(cursor / SIZE) * big.cell;
          g.strokeStyle = colours.accent;
          g.lineWidth = 2;
          g.strokeRect(x + 1, y + 1, big.cell - 2, big.cell - 2);
        }
        drawAfloat(enemy, layout.afloatY);

        let status = turn === 'me' ? ctx.t('yourShot') : ctx.t('theirShot');
        let statusColour = colours.ink;
        if (over) {
          status = enemy.defeated() ? ctx.t('won') : ctx.t('lost');
          statusColour = enemy.defeated() ? colours.accent : colours.hot;
        } else if (last && turn === 'me') {
          status = `${ctx.t(last)}  ·  ${status}`;
        }
        text(g, status, ctx.width / 2, layout.statusY, 20, statusColour, colours.font);
        text(g, ctx.t('yours'), ctx.width / 2, small.y - 16, 15, colours.inkSoft, colours.font, 700);
        drawSea(small, computerSees, mine.ships, true);
      },
    };
  },
});
