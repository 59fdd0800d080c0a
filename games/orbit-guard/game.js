// Orbit Guard: a ship circles the home planet and fires outwards at raiders coming in from deep space.
// Waves grow faster and denser; power-ups drop now and then. The round ends when the planet's shield is gone.
import { roundedRect, text } from './kit/draw.js';
import { runGame } from './kit/game.js';

const SHIELD = 5;
const TURN_SPEED = 3.2; // radians per second
const FIRE_EVERY_S = 0.22;
const BULLET_SPEED = 520;
const POWER_S = 8;
const POWER_KINDS = ['triple', 'rapid', 'repair'];
const POWER_COLOURS = { triple: '#2ee6d6', rapid: '#ffd23f', repair: '#3ddc84' };

const steering = (key) => ({ ArrowLeft: 'left', a: 'left', A: 'left', ArrowRight: 'right', d: 'right', D: 'right' })[key] ?? null;
const angleTo = (from, to) => Math.atan2(Math.sin(to - from), Math.cos(to - from));

runGame({
  id: 'orbit-guard',
  mode: 'marathon',
  leaderboard: '/orbit-guard/leaderboard?mode=total&metric=score',
  texts: {
    en: {
      title: 'Orbit Guard',
      goal: 'Circle the planet and shoot down the raiders before they reach it. Drag, or hold ← →. Catch power-ups: triple shot, rapid fire, shield repair.',
      info: 'Wave {wave} · ♥{shield}', wave: 'Wave {n}',
    },
    ru: {
      title: 'Страж орбиты',
      goal: 'Кружите вокруг планеты и сбивайте налётчиков, пока они не долетели. Тяните пальцем или держите ← →. Ловите бонусы: тройной выстрел, скорострельность, ремонт щита.',
      info: 'Волна {wave} · ♥{shield}', wave: 'Волна {n}',
    },
  },
  createRound(ctx) {
    let angle = -Math.PI / 2;
    let target = null; // angle the pointer asks for
    const held = { left: false, right: false };
    let shield = SHIELD;
    let wave = 0;
    let toSpawn = 0;
    let spawnWait = 0;
    let fireWait = 0;
    let banner = 0;
    let over = false;
    const power = { triple: 0, rapid: 0 };
    let raiders = [];
    let bullets = [];
    let drops = [];
    let sparks = [];
    const stars = Array.from({ length: 60 }, () => ({ x: ctx.random.next(), y: ctx.random.next(), r: ctx.random.range(0.5, 1.6) }));

    const centre = () => ({ x: ctx.width / 2, y: ctx.height / 2 });
    const planetR = () => Math.min(ctx.width, ctx.height) * 0.12;
    const orbitR = () => planetR() + 46;
    const showInfo = () => ctx.setInfo('info', { wave, shield });

    function nextWave() {
      wave += 1;
      toSpawn = 6 + wave * 3;
      spawnWait = 1.2;
      banner = 1.5;
      showInfo();
    }
    nextWave();

    function spawnRaider() {
      const c = centre();
      const a = ctx.random.range(0, Math.PI * 2);
      const far = Math.hypot(ctx.width, ctx.height) / 2 + 20;
      const tough = wave >= 3 && ctx.random.next() < 0.15 + wave * 0.02;
      raiders.push({
        x: c.x + Math.cos(a) * far,
        y: c.y + Math.sin(a) * far,
        speed: 38 + wave * 6 + ctx.random.range(0, 18),
        hp: tough ? 3 : 1,
        r: tough ? 16 : 11,
        wobble: ctx.random.range(0, Math.PI * 2),
      });
    }

    function fire() {
      const c = centre();
      const spread = power.triple > 0 ? [-0.18, 0, 0.18] : [0];
      for (const s of spread) {
        const a = angle + s;
        bullets.push({ x: c.x + Math.cos(angle) * orbitR(), y: c.y + Math.sin(angle) * orbitR(), vx: Math.cos(a) * BULLET_SPEED, vy: Math.sin(a) * BULLET_SPEED, life: 1.4 });
      }
    }

    function burst(x, y, colour, count) {
      for (let i = 0; i < count; i += 1) {
        const a = ctx.random.range(0, Math.PI * 2);
        const v = ctx.random.range(40, 160);
        sparks.push({ x, y, vx: Math.cos(a) * v, vy: Math.sin(a) * v, life: ctx.random.range(0.3, 0.7), colour });
      }
    }

    function hitPlanet(raider) {
      if (over) return;
      shield -= 1;
      ctx.sound('hit');
      burst(raider.x, raider.y, ctx.colours.hot, 14);
      showInfo();
      if (shield <= 0) {
        over = true;
        ctx.sound('lose');
        const c = centre();
        burst(c.x, c.y, ctx.colours.hot, 60);
        ctx.after(1.2, ctx.end);
      }
    }

    function pointerAngle(x, y) {
      const c = centre();
      return Math.atan2(y - c.y, x - c.x);
    }

    return {
      pointer(kind, x, y) {
        target = kind === 'up' ? null : pointerAngle(x, y);
      },
      key(key) {
        const side = steering(key);
        if (side) held[side] = true;
        return Boolean(side);
      },
      keyUp(key) {
        const side = steering(key);
        if (side) held[side] = false;
      },
      // Turns towards the raider closest to the planet.
      bot() {
        const c = centre();
        let nearest = null;
        for (const r of raiders) {
          const d = Math.hypot(r.x - c.x, r.y - c.y);
          if (!nearest || d < nearest.d) nearest = { d, a: Math.atan2(r.y - c.y, r.x - c.x) };
        }
        target = nearest ? nearest.a : null;
      },
      step(dt) {
        banner = Math.max(0, banner - dt);
        power.triple = Math.max(0, power.triple - dt);
        power.rapid = Math.max(0, power.rapid - dt);
        const c = centre();
        if (!over) {
          let turn = 0;
          if (target !== null) turn = Math.max(-1, Math.min(1, angleTo(angle, target) / (TURN_SPEED * dt)));
          if (held.left) turn = -1;
          if (held.right) turn = 1;
          angle += turn * TURN_SPEED * dt;

          fireWait -= dt;
          if (fireWait <= 0) {
            fire();
            fireWait = power.rapid > 0 ? FIRE_EVERY_S / 2.2 : FIRE_EVERY_S;
          }
          spawnWait -= dt;
          if (toSpawn > 0 && spawnWait <= 0) {
            spawnRaider();
            toSpawn -= 1;
            spawnWait = Math.max(0.25, 1.1 - wave * 0.07) * ctx.random.range(0.6, 1.3);
          }
          if (toSpawn === 0 && raiders.length === 0) {
            ctx.addScore(100 * wave);
            ctx.sound('win');
            nextWave();
          }
        }

        for (const b of bullets) {
          b.x += b.vx * dt;
          b.y += b.vy * dt;
          b.life -= dt;
        }
        for (const r of raiders) {
          const dx = c.x - r.x;
          const dy = c.y - r.y;
          const d = Math.hypot(dx, dy) || 1;
          r.wobble += dt * 2;
          r.x += (dx / d) * r.speed * dt + Math.cos(r.wobble) * 12 * dt * (dy / d);
          r.y += (dy / d) * r.speed * dt - Math.cos(r.wobble) * 12 * dt * (dx / d);
          if (d < planetR() + r.r * 0.6) {
            r.hp = 0;
            r.landed = true;
            hitPlanet(r);
          }
          for (const b of bullets) {
            if (b.life > 0 && r.hp > 0 && Math.hypot(b.x - r.x, b.y - r.y) < r.r + 4) {
              b.life = 0;
              r.hp -= 1;
              if (r.hp <= 0) {
                ctx.addScore(r.r > 12 ? 50 : 20);
                ctx.sound('drop');
                burst(r.x, r.y, ctx.colours.accent, 10);
                if (ctx.random.next() < 0.08) drops.push({ x: r.x, y: r.y, kind: ctx.random.pick(POWER_KINDS), life: 6 });
              }
            }
          }
        }
        // Power-ups drift to the planet; the ship collects them on its orbit.
        for (const p of drops) {
          const dx = c.x - p.x;
          const dy = c.y - p.y;
          const d = Math.hypot(dx, dy) || 1;
          p.x += (dx / d) * 30 * dt;
          p.y += (dy / d) * 30 * dt;
          p.life -= dt;
          const ship = { x: c.x + Math.cos(angle) * orbitR(), y: c.y + Math.sin(angle) * orbitR() };
          if (d < orbitR() + 30 && Math.hypot(ship.x - p.x, ship.y - p.y) < 40) {
            p.life = 0;
            if (p.kind === 'repair') shield = Math.min(SHIELD, shield + 1);
            else power[p.kind] = POWER_S;
            burst(p.x, p.y, POWER_COLOURS[p.kind], 12);
            showInfo();
          }
        }
        for (const s of sparks) {
          s.x += s.vx * dt;
          s.y += s.vy * dt;
          s.life -= dt;
        }
        raiders = raiders.filter((r) => r.hp > 0);
        bullets = bullets.filter((b) => b.life > 0);
        drops = drops.filter((p) => p.life > 0);
        sparks = sparks.filter((s) => s.life > 0);
      },
      draw() {
        const { g, colours } = ctx;
        const c = centre();
        g.clearRect(0, 0, ctx.width, ctx.height);
        g.fillStyle = colours.ink;
        for (const s of stars) {
          g.globalAlpha = 0.35;
          g.fillRect(s.x * ctx.width, s.y * ctx.height, s.r, s.r);
        }
        g.globalAlpha = 1;

        g.strokeStyle = colours.border;
        g.setLineDash([6, 8]);
        g.beginPath();
        g.arc(c.x, c.y, orbitR(), 0, Math.PI * 2);
        g.stroke();
        g.setLineDash([]);

        const glow = g.createRadialGradient(c.x, c.y, planetR() * 0.5, c.x, c.y, planetR() * 1.6);
        glow.addColorStop(0, 'rgba(61,139,255,0.35)');
        glow.addColorStop(1, 'rgba(61,139,255,0)');
        g.fillStyle = glow;
        g.beginPath();
        g.arc(c.x, c.y, planetR() * 1.6, 0, Math.PI * 2);
        g.fill();
        g.fillStyle = over ? colours.hot : '#3d8bff';
        g.beginPath();
        g.arc(c.x, c.y, planetR(), 0, Math.PI * 2);
        g.fill();
        // Shield segments around the planet.
        for (let i = 0; i < SHIELD; i += 1) {
          g.strokeStyle = i < shield ? colours.accent : colours.border;
          g.lineWidth = 4;
          g.beginPath();
          const a0 = -Math.PI / 2 + (i * Math.PI * 2) / SHIELD + 0.08;
          g.arc(c.x, c.y, planetR() + 10, a0, a0 + (Math.PI * 2) / SHIELD - 0.16);
          g.stroke();
        }
        g.lineWidth = 1;

        for (const r of raiders) {
          g.fillStyle = r.r > 12 ? '#ff6ad5' : colours.hot;
          g.beginPath();
          const a = Math.atan2(c.y - r.y, c.x - r.x);
          g.moveTo(r.x + Math.cos(a) * r.r, r.y + Math.sin(a) * r.r);
          g.lineTo(r.x + Math.cos(a + 2.4) * r.r, r.y + Math.sin(a + 2.4) * r.r);
          g.lineTo(r.x + Math.cos(a - 2.4) * r.r, r.y + Math.sin(a - 2.4) * r.r);
          g.closePath();
          g.fill();
        }
        g.fillStyle = colours.accent;
        for (const b of bullets) g.fillRect(b.x - 2, b.y - 2, 4, 4);
        for (const p of drops) {
          roundedRect(g, p.x - 11, p.y - 11, 22, 22, 6, POWER_COLOURS[p.kind]);
          text(g, p.kind === 'triple' ? '3' : p.kind === 'rapid' ? '»' : '+', p.x, p.y + 1, 14, '#050507', colours.font);
        }
        for (const s of sparks) {
          g.globalAlpha = Math.min(1, s.life * 2);
          g.fillStyle = s.colour;
          g.fillRect(s.x - 1.5, s.y - 1.5, 3, 3);
        }
        g.globalAlpha = 1;

        if (!over) {
          const sx = c.x + Math.cos(angle) * orbitR();
          const sy = c.y + Math.sin(angle) * orbitR();
          g.save();
          g.translate(sx, sy);
          g.rotate(angle);
          g.fillStyle = power.rapid > 0 ? POWER_COLOURS.rapid : power.triple > 0 ? POWER_COLOURS.triple : colours.ink;
          g.beginPath();
          g.moveTo(16, 0);
          g.lineTo(-10, -11);
          g.lineTo(-5, 0);
          g.lineTo(-10, 11);
          g.closePath();
          g.fill();
          g.restore();
        }
        if (banner > 0) {
          g.globalAlpha = Math.min(1, banner);
          text(g, ctx.t('wave', { n: wave }), c.x, ctx.height * 0.18, 30, colours.ink, colours.font);
          g.globalAlpha = 1;
        }
      },
    };
  },
});
