// Blade Rush: a one-minute match of slicing crystals tossed into the air. Quick chains of cuts score
// combos; cutting a bomb costs a life, three and the match is over.
import { roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';

const MATCH_S = 60;
const LIVES = 3;
const GRAVITY = 620;
const TRAIL_S = 0.16;
const COMBO_GAP_S = 0.35;
const KEY_SPEED = 720;
const BOT_SPEED = 950;
const CRYSTAL_COLOURS = ['#ff5c7a', '#2ee6d6', '#ffd23f', '#beff06', '#ff6ad5', '#7b5cff', '#ff9f1c'];

/** Distance from point p to the segment a–b. */
function segmentDistance(px, py, ax, ay, bx, by) {
  const dx = bx - ax;
  const dy = by - ay;
  const length = dx * dx + dy * dy;
  const k = length ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / length)) : 0;
  return Math.hypot(px - (ax + k * dx), py - (ay + k * dy));
}

const direction = (key) => ({
  ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1],
  a: [-1, 0], d: [1, 0], w: [0, -1], s: [0, 1], A: [-1, 0], D: [1, 0], W: [0, -1], S: [0, 1],
})[key] ?? null;

runGame({
  id: 'blade-rush',
  mode: 'match',
  leaderboard: '/blade-rush/leaderboard',
  texts: {
    en: {
      title: 'Blade Rush',
      goal: 'Swipe through the flying crystals. Chain quick cuts for combos, and never touch a bomb. With keys, move the blade with the arrows.',
      info: '⏱ {time} · {lives}', combo: 'Combo ×{n}',
    },
    ru: {
      title: 'Вихрь клинка',
      goal: 'Рассекайте летящие кристаллы взмахом. Быстрые серии дают комбо, а бомбы не трогайте. С клавиатуры клинок водят стрелки.',
      info: '⏱ {time} · {lives}', combo: 'Комбо ×{n}',
    },
  },
  createRound(ctx) {
    let things = []; // crystals and bombs in flight
    let halves = [];
    let sparks = [];
    let trail = []; // { x, y, t }
    let blade = null; // current blade point while cutting
    let pressing = false;
    const keys = new Set();
    let lives = LIVES;
    let left = MATCH_S;
    let tossWait = 0.6;
    let combo = 0;
    let lastCut = -1;
    let banner = null; // { text, t }
    let hurt = 0;
    let over = false;

    const showInfo = () => ctx.setInfo('info', { time: Math.ceil(left), lives: '♥'.repeat(lives) || '—' });
    showInfo();

    function toss() {
      const count = 1 + ctx.random.int(Math.min(5, 2 + Math.floor((MATCH_S - left) / 15)));
      for (let i = 0; i < count; i += 1) {
        const x = ctx.random.range(ctx.width * 0.15, ctx.width * 0.85);
        const bomb = ctx.random.next() < 0.14;
        things.push({
          x,
          y: ctx.height + 30,
          vx: (ctx.width / 2 - x) * ctx.random.range(0.2, 0.7),
          vy: -ctx.random.range(Math.sqrt(2 * GRAVITY * ctx.height * 0.5), Math.sqrt(2 * GRAVITY * ctx.height * 0.85)),
          r: bomb ? 24 : ctx.random.range(24, 32),
          spin: ctx.random.range(-3, 3),
          a: 0,
          bomb,
          colour: ctx.random.pick(CRYSTAL_COLOURS),
        });
      }
    }

    function closeCombo() {
      if (combo >= 3) {
        ctx.addScore(combo * 10);
        ctx.sound('clear');
        banner = { text: ctx.t('combo', { n: combo }), t: 0 };
      }
      combo = 0;
    }

    function cut(thing, ax, ay, bx, by) {
      thing.gone = true;
      if (thing.bomb) {
        lives -= 1;
        hurt = 0.4;
        ctx.sound('hit');
        for (let i = 0; i < 24; i += 1) spark(thing.x, thing.y, ctx.colours.hot);
        showInfo();
        closeCombo();
        if (lives <= 0) finish();
        return;
      }
      if (ctx.time - lastCut > COMBO_GAP_S) closeCombo();
      combo += 1;
      lastCut = ctx.time;
      ctx.addScore(10);
      ctx.sound('tap');
      // the two halves fly apart across the cut
      const nx = -(by - ay);
      const ny = bx - ax;
      const n = Math.hypot(nx, ny) || 1;
      for (const side of [1, -1]) {
        halves.push({ ...thing, vx: thing.vx + (side * nx * 90) / n, vy: thing.vy + (side * ny * 90) / n, side, life: 1.2 });
      }
      for (let i = 0; i < 8; i += 1) spark(thing.x, thing.y, thing.colour);
    }

    function spark(x, y, colour) {
      const a = ctx.random.range(0, Math.PI * 2);
      const v = ctx.random.range(60, 220);
      sparks.push({ x, y, vx: Math.cos(a) * v, vy: Math.sin(a) * v, life: ctx.random.range(0.25, 0.6), colour });
    }

    function finish() {
      if (over) return;
      over = true;
      blade = null;
      closeCombo();
      ctx.sound('lose');
      ctx.after(0.9, ctx.end);
    }

    function moveBlade(x, y) {
      const prev = blade;
      blade = { x, y };
      trail.push({ x, y, t: ctx.time });
      if (!prev || over) return;
      for (const thing of things) {
        if (!thing.gone && segmentDistance(thing.x, thing.y, prev.x, prev.y, x, y) < thing.r) cut(thing, prev.x, prev.y, x, y);
      }
    }

    // Heads for the lowest-flying crystal whose way is clear of bombs.
    function botTarget() {
      const from = blade ?? { x: ctx.width / 2, y: ctx.height * 0.6 };
      const bombs = things.filter((t) => t.bomb && !t.gone);
      let best = null;
      for (const t of things) {
        if (t.gone || t.bomb || t.y > ctx.height - 10) continue;
        const blocked = bombs.some((b) => segmentDistance(b.x, b.y, from.x, from.y, t.x, t.y) < b.r + 26);
        if (!blocked && (!best || t.y > best.y)) best = t;
      }
      return best;
    }

    return {
      bot() {
        if (over) return;
        const target = botTarget();
        const from = blade ?? { x: ctx.width / 2, y: ctx.height * 0.6 };
        if (!target) {
          blade = from;
          return;
        }
        const dx = target.x - from.x;
        const dy = target.y - from.y;
        const d = Math.hypot(dx, dy);
        const stepLength = Math.min(d + 20, BOT_SPEED / 60);
        moveBlade(from.x + (dx / (d || 1)) * stepLength, from.y + (dy / (d || 1)) * stepLength);
      },
      pointer(kind, x, y) {
        if (kind === 'down') {
          pressing = true;
          blade = null;
        }
        if (kind === 'up') {
          pressing = false;
          blade = null;
        }
        if (pressing) moveBlade(x, y); // a hovering mouse does not cut
      },
      key(key) {
        if (!direction(key)) return false;
        keys.add(key);
        return true;
      },
      keyUp(key) {
        keys.delete(key);
      },
      step(dt) {
        if (!over) {
          left = Math.max(0, left - dt);
          if (Math.ceil(left) !== Math.ceil(left + dt)) showInfo();
          if (left <= 0) finish();
          tossWait -= dt;
          if (tossWait <= 0) {
            toss();
            tossWait = ctx.random.range(0.7, 1.3) * Math.max(0.55, 1 - (MATCH_S - left) / 120);
          }
          if (keys.size) {
            let vx = 0;
            let vy = 0;
            for (const key of keys) {
              const [dx, dy] = direction(key);
              vx += dx;
              vy += dy;
            }
            const from = blade ?? { x: ctx.width / 2, y: ctx.height / 2 };
            moveBlade(Math.max(0, Math.min(ctx.width, from.x + vx * KEY_SPEED * dt)), Math.max(0, Math.min(ctx.height, from.y + vy * KEY_SPEED * dt)));
          }
        }
        if (lastCut >= 0 && ctx.time - lastCut > COMBO_GAP_S && combo) closeCombo();
        for (const list of [things, halves, sparks]) {
          for (const t of list) {
            t.x += t.vx * dt;
            t.y += t.vy * dt;
            t.vy += GRAVITY * dt * (list === sparks ? 0.3 : 1);
            if (t.spin) t.a += t.spin * dt;
            if (t.life !== undefined) t.life -= dt;
          }
        }
        things = things.filter((t) => !t.gone && !(t.vy > 0 && t.y > ctx.height + 60));
        halves = halves.filter((h) => h.life > 0 && h.y < ctx.height + 60);
        sparks = sparks.filter((s) => s.life > 0);
        trail = trail.filter((p) => ctx.time - p.t < TRAIL_S);
        hurt = Math.max(0, hurt - dt);
        if (banner && (banner.t += dt) > 1) banner = null;
      },
      draw() {
        const { g, colours } = ctx;
        g.clearRect(0, 0, ctx.width, ctx.height);
        if (hurt > 0) {
          g.globalAlpha = hurt;
          g.fillStyle = colours.hot;
          g.fillRect(0, 0, ctx.width, ctx.height);
          g.globalAlpha = 1;
        }
        const crystal = (t, clip) => {
          g.save();
          g.translate(t.x, t.y);
          g.rotate(t.a);
          if (clip) {
            g.beginPath();
            g.rect(clip > 0 ? 0 : -t.r * 2, -t.r * 2, t.r * 2, t.r * 4);
            g.clip();
          }
          if (t.bomb) {
            g.fillStyle = '#1a1420';
            g.beginPath();
            for (let i = 0; i < 16; i += 1) {
              const rr = i % 2 ? t.r * 0.75 : t.r * 1.05;
              const a = (i * Math.PI) / 8;
              if (i === 0) g.moveTo(Math.cos(a) * rr, Math.sin(a) * rr);
              else g.lineTo(Math.cos(a) * rr, Math.sin(a) * rr);
            }
            g.closePath();
            g.fill();
            g.strokeStyle = colours.hot;
            g.lineWidth = 2;
            g.stroke();
            g.fillStyle = colours.hot;
            g.beginPath();
            g.arc(0, 0, t.r * 0.3, 0, Math.PI * 2);
            g.fill();
          } else {
            g.fillStyle = t.colour;
            g.beginPath();
            g.moveTo(0, -t.r * 1.1);
            g.lineTo(t.r * 0.85, -t.r * 0.2);
            g.lineTo(t.r * 0.5, t.r);
            g.lineTo(-t.r * 0.5, t.r);
            g.lineTo(-t.r * 0.85, -t.r * 0.2);
            g.closePath();
            g.fill();
            g.fillStyle = 'rgba(255,255,255,0.35)';
            g.beginPath();
            g.moveTo(0, -t.r * 1.1);
            g.lineTo(t.r * 0.35, -t.r * 0.2);
            g.lineTo(-t.r * 0.35, -t.r * 0.2);
            g.closePath();
            g.fill();
          }
          g.restore();
        };
        for (const t of things) crystal(t, 0);
        for (const h of halves) {
          g.globalAlpha = Math.min(1, h.life * 2);
          crystal(h, h.side);
        }
        g.globalAlpha = 1;
        for (const s of sparks) {
          g.globalAlpha = Math.min(1, s.life * 2.5);
          g.fillStyle = s.colour;
          g.fillRect(s.x - 2, s.y - 2, 4, 4);
        }
        g.globalAlpha = 1;
        if (trail.length > 1) {
          g.lineCap = 'round';
          for (let i = 1; i < trail.length; i += 1) {
            const age = (ctx.time - trail[i].t) / TRAIL_S;
            g.strokeStyle = colours.accent;
            g.globalAlpha = 1 - age;
            g.lineWidth = 7 * (1 - age) + 1;
            g.beginPath();
            g.moveTo(trail[i - 1].x, trail[i - 1].y);
            g.lineTo(trail[i].x, trail[i].y);
            g.stroke();
          }
          g.globalAlpha = 1;
        }
        // time bar along the top
        roundedRect(g, 16, 12, ctx.width - 32, 8, 4, colours.surface);
        roundedRect(g, 16, 12, Math.max(8, (ctx.width - 32) * (left / MATCH_S)), 8, 4, left < 10 ? colours.hot : colours.accent);
        if (banner) {
          g.globalAlpha = 1 - banner.t;
          text(g, banner.text, ctx.width / 2, ctx.height * 0.25 - banner.t * 30, 34, colours.accent, colours.font);
          g.globalAlpha = 1;
        }
      },
    };
  },
});
