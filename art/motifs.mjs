// One motif per catalog id, drawn in a 100 × 100 box with flat shapes, a white rim light and the
// product palette. Covers, loading images and icons all place the same motif.
import { fontFamily, palette as p } from './style.mjs';

const rim = `stroke="${p.white}" stroke-opacity="0.35" stroke-width="1.2"`;

function tile(x, y, w, h, fill, r = 3) {
  return `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${r}" fill="${fill}" ${rim}/>`;
}

function gem(cx, cy, r, fill) {
  return `<path d="M${cx} ${cy - r} L${cx + r} ${cy} L${cx} ${cy + r} L${cx - r} ${cy} Z" fill="${fill}" ${rim}/>
    <path d="M${cx} ${cy - r} L${cx + r * 0.45} ${cy} L${cx} ${cy + r * 0.2} L${cx - r * 0.45} ${cy} Z" fill="${p.white}" fill-opacity="0.3"/>`;
}

function label(x, y, text, size, fill) {
  return `<text x="${x}" y="${y}" font-family="${fontFamily}" font-weight="bold" font-size="${size}" text-anchor="middle" dominant-baseline="central" fill="${fill}">${text}</text>`;
}

function note(x, y, fill) {
  return `<ellipse cx="${x}" cy="${y}" rx="7" ry="5.5" transform="rotate(-20 ${x} ${y})" fill="${fill}"/>
    <rect x="${x + 5}" y="${y - 32}" width="3" height="32" fill="${fill}"/>
    <path d="M${x + 8} ${y - 32} q12 6 10 18 q-2 -8 -10 -9 Z" fill="${fill}"/>`;
}

function vinyl(fill) {
  return `<circle cx="50" cy="50" r="40" fill="${p.ink}" ${rim}/>
    <circle cx="50" cy="50" r="32" fill="none" stroke="${p.white}" stroke-opacity="0.12" stroke-width="1"/>
    <circle cx="50" cy="50" r="25" fill="none" stroke="${p.white}" stroke-opacity="0.12" stroke-width="1"/>
    <circle cx="50" cy="50" r="15" fill="${fill}"/>
    <circle cx="50" cy="50" r="3" fill="${p.ink}"/>`;
}

const blocks = [
  [0, 3, p.violet], [1, 3, p.violet], [2, 3, p.violet], [2, 2, p.violet],
  [3, 3, p.cyan], [4, 3, p.cyan], [4, 2, p.cyan], [5, 2, p.cyan],
  [0, 2, p.orange], [0, 1, p.orange], [1, 2, p.orange], [1, 1, p.orange],
  [3, 1, p.coral], [3, 2, p.coral], [4, 1, p.coral], [4, 0, p.coral],
];

export const motifs = {
  'blade-rush': {
    hue: p.coral,
    draw: () => `
      <g transform="translate(9 -7) rotate(-14 40 56)"><path d="M40 30 L60 48 L52 74 L40 74 Z" fill="${p.cyan}" ${rim}/></g>
      <g transform="translate(-9 7) rotate(-14 40 56)"><path d="M40 30 L20 48 L28 74 L40 74 Z" fill="${p.cyan}" ${rim}/></g>
      <path d="M76 20 L84 36 L78 52 L66 52 L62 36 Z" fill="${p.gold}" ${rim}/>
      <circle cx="76" cy="76" r="9" fill="${p.night}" stroke="${p.coral}" stroke-width="2"/>
      <circle cx="76" cy="76" r="3" fill="${p.coral}"/>
      <path d="M10 88 Q46 58 92 10" stroke="${p.white}" stroke-width="5" stroke-linecap="round" fill="none"/>
      <path d="M14 86 Q48 60 88 14" stroke="${p.lime}" stroke-width="2" stroke-linecap="round" fill="none"/>`,
  },
  'block-stack': {
    hue: p.violet,
    draw: () => `<g transform="translate(14 18)">${blocks.map(([x, y, c]) => tile(x * 12, y * 16, 11, 15, c, 2)).join('')}</g>
      <g transform="translate(50 4)">${tile(0, 0, 11, 11, p.lime, 2)}${tile(12, 0, 11, 11, p.lime, 2)}${tile(12, -12, 11, 11, p.lime, 2)}</g>
      <rect x="10" y="84" width="80" height="4" rx="2" fill="${p.white}" fill-opacity="0.5"/>`,
  },
  'gem-swap': {
    hue: p.pink,
    draw: () => [
      [22, 22, p.coral], [50, 22, p.cyan], [78, 22, p.gold],
      [22, 50, p.lime], [50, 50, p.pink], [78, 50, p.coral],
      [22, 78, p.gold], [50, 78, p.violet], [78, 78, p.cyan],
    ].map(([x, y, c]) => gem(x, y, 12, c)).join(''),
  },
  'orbit-guard': {
    hue: p.blue,
    draw: () => `
      <ellipse cx="50" cy="54" rx="44" ry="14" fill="none" stroke="${p.cyan}" stroke-width="2" stroke-dasharray="4 4"/>
      <circle cx="50" cy="54" r="22" fill="${p.blue}" ${rim}/>
      <path d="M32 48 q18 -8 36 0" stroke="${p.white}" stroke-opacity="0.3" stroke-width="3" fill="none"/>
      <path d="M50 8 l7 14 h-14 Z" fill="${p.lime}"/>
      <circle cx="88" cy="30" r="5" fill="${p.coral}"/><circle cx="14" cy="24" r="4" fill="${p.coral}"/>
      <rect x="49" y="23" width="2" height="8" fill="${p.gold}"/>`,
  },
  'tile-merge': {
    hue: p.gold,
    draw: () => `${tile(8, 8, 40, 40, p.gold, 6)}${label(28, 29, '2', 22, p.ink)}
      ${tile(52, 8, 40, 40, p.orange, 6)}${label(72, 29, '4', 22, p.ink)}
      ${tile(8, 52, 40, 40, p.coral, 6)}${label(28, 73, '8', 22, p.white)}
      ${tile(52, 52, 40, 40, p.lime, 6)}${label(72, 73, '16', 18, p.ink)}`,
  },
  'sea-grid': {
    hue: p.cyan,
    draw: () => `<g stroke="${p.white}" stroke-opacity="0.25" stroke-width="1">${[10, 26, 42, 58, 74, 90].map((v) => `<line x1="${v}" y1="10" x2="${v}" y2="90"/><line x1="10" y1="${v}" x2="90" y2="${v}"/>`).join('')}</g>
      <rect x="14" y="30" width="40" height="10" rx="5" fill="${p.blue}" ${rim}/>
      <rect x="62" y="46" width="10" height="40" rx="5" fill="${p.blue}" ${rim}/>
      <circle cx="34" cy="68" r="6" fill="${p.coral}"/><path d="M28 62 l12 12 M40 62 l-12 12" stroke="${p.white}" stroke-width="2"/>`,
  },
  'king-board': {
    hue: p.gold,
    draw: () => `<g>${Array.from({ length: 16 }, (_, i) => tile(10 + (i % 4) * 20, 30 + Math.floor(i / 4) * 15, 20, 15, (i + Math.floor(i / 4)) % 2 ? p.night : p.white, 0)).join('')}</g>
      <path d="M28 26 l6 -18 l8 12 l8 -16 l8 16 l8 -12 l6 18 Z" fill="${p.gold}" ${rim}/>`,
  },
  'trivia-run': {
    hue: p.violet,
    draw: () => `<path d="M12 14 h76 a8 8 0 0 1 8 8 v44 a8 8 0 0 1 -8 8 h-44 l-16 14 v-14 h-16 a8 8 0 0 1 -8 -8 v-44 a8 8 0 0 1 8 -8 Z" fill="${p.violet}" ${rim}/>
      ${label(50, 44, '?', 44, p.lime)}`,
  },
  'three-line': {
    hue: p.green,
    draw: () => `<g stroke="${p.white}" stroke-opacity="0.5" stroke-width="3" stroke-linecap="round"><line x1="38" y1="12" x2="38" y2="88"/><line x1="62" y1="12" x2="62" y2="88"/><line x1="12" y1="38" x2="88" y2="38"/><line x1="12" y1="62" x2="88" y2="62"/></g>
      ${[[25, 25], [50, 50], [75, 75]].map(([x, y]) => `<circle cx="${x}" cy="${y}" r="8" fill="none" stroke="${p.lime}" stroke-width="4"/>`).join('')}
      <path d="M68 18 l14 14 M82 18 l-14 14 M18 68 l14 14 M32 68 l-14 14" stroke="${p.coral}" stroke-width="4" stroke-linecap="round"/>
      <line x1="14" y1="14" x2="86" y2="86" stroke="${p.gold}" stroke-width="3" stroke-linecap="round"/>`,
  },
  'slide-grid': {
    hue: p.blue,
    draw: () => Array.from({ length: 8 }, (_, i) => {
      const x = 10 + (i % 3) * 27;
      const y = 10 + Math.floor(i / 3) * 27;
      return `${tile(x, y, 25, 25, i === 4 ? p.lime : p.blue, 4)}${label(x + 12.5, y + 12.5, String(i + 1), 12, i === 4 ? p.ink : p.white)}`;
    }).join(''),
  },
  'card-table': {
    hue: p.green,
    draw: () => [[-18, p.white, '♠', p.ink], [0, p.white, '♥', p.coral], [18, p.white, '♦', p.coral]]
      .map(([a, fill, suit, ink]) => `<g transform="rotate(${a} 50 90)"><rect x="32" y="14" width="36" height="52" rx="4" fill="${fill}" ${rim}/>${label(41, 25, suit, 12, ink)}${label(50, 44, suit, 22, ink)}</g>`).join(''),
  },
  'music-pack': {
    hue: p.lime,
    draw: () => `${note(30, 74, p.lime)}${note(62, 64, p.white)}
      <path d="M10 90 q10 -10 20 0 t20 0 t20 0 t20 0" stroke="${p.cyan}" stroke-width="2" fill="none"/>`,
  },
  'music-pack-fan1': { hue: p.pink, draw: () => vinyl(p.pink) },
  'music-pack-fan2': {
    hue: p.cyan,
    draw: () => [30, 55, 80, 40, 65, 90, 50].map((h, i) => `<rect x="${12 + i * 11}" y="${90 - h}" width="8" height="${h}" rx="3" fill="${i % 2 ? p.cyan : p.lime}"/>`).join(''),
  },
  'music-pack-fan3': {
    hue: p.orange,
    draw: () => `<path d="M20 60 v-10 a30 30 0 0 1 60 0 v10" stroke="${p.white}" stroke-width="5" fill="none"/>
      <rect x="12" y="54" width="16" height="28" rx="6" fill="${p.orange}" ${rim}/><rect x="72" y="54" width="16" height="28" rx="6" fill="${p.orange}" ${rim}/>`,
  },
  'music-pack-fan4': {
    hue: p.violet,
    draw: () => `<path d="M6 50 q11 -36 22 0 t22 0 t22 0 t22 0" stroke="${p.violet}" stroke-width="5" fill="none"/>
      <path d="M6 50 q11 26 22 0 t22 0 t22 0 t22 0" stroke="${p.lime}" stroke-width="3" fill="none"/>`,
  },
};
