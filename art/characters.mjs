// The hub's mascot, a cheerful quarry gem, in the three poses the result card shows (by score: happy,
// congratulations, wizard). Drawn on a 256 × 256 transparent canvas.
import { palette as p } from './style.mjs';

function body(extra = '') {
  return `
  <defs>
    <linearGradient id="gem-body" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="${p.lime}"/>
      <stop offset="1" stop-color="${p.green}"/>
    </linearGradient>
  </defs>
  <ellipse cx="128" cy="232" rx="62" ry="10" fill="${p.ink}" fill-opacity="0.35"/>
  <path d="M128 56 L196 108 L176 200 L80 200 L60 108 Z" fill="url(#gem-body)" stroke="${p.ink}" stroke-width="6" stroke-linejoin="round"/>
  <path d="M128 56 L150 108 L128 120 L106 108 Z" fill="${p.white}" fill-opacity="0.45"/>
  <path d="M60 108 L196 108" stroke="${p.ink}" stroke-opacity="0.25" stroke-width="4"/>
  <rect x="92" y="196" width="16" height="26" rx="8" fill="${p.ink}"/>
  <rect x="148" y="196" width="16" height="26" rx="8" fill="${p.ink}"/>
  ${extra}`;
}

function eyes(kind) {
  if (kind === 'closed') {
    return `<path d="M98 138 q10 -12 20 0 M138 138 q10 -12 20 0" stroke="${p.ink}" stroke-width="6" fill="none" stroke-linecap="round"/>`;
  }
  return `<circle cx="108" cy="136" r="9" fill="${p.ink}"/><circle cx="148" cy="136" r="9" fill="${p.ink}"/>
    <circle cx="111" cy="133" r="3" fill="${p.white}"/><circle cx="151" cy="133" r="3" fill="${p.white}"/>`;
}

const smile = `<path d="M108 160 q20 22 40 0" stroke="${p.ink}" stroke-width="6" fill="${p.coral}" stroke-linecap="round"/>`;
const cheeks = `<circle cx="92" cy="156" r="7" fill="${p.pink}" fill-opacity="0.6"/><circle cx="164" cy="156" r="7" fill="${p.pink}" fill-opacity="0.6"/>`;

function confetti() {
  const bits = [[34, 40, p.gold, 20], [220, 52, p.cyan, -30], [26, 120, p.coral, 45], [230, 140, p.violet, 10],
    [60, 20, p.pink, -15], [196, 22, p.lime, 35], [16, 190, p.cyan, 60], [238, 200, p.gold, -45]];
  return bits.map(([x, y, c, a]) => `<rect x="${x - 6}" y="${y - 3}" width="12" height="6" rx="2" fill="${c}" transform="rotate(${a} ${x} ${y})"/>`).join('');
}

export const characters = {
  happy: () => body(`${eyes('open')}${smile}${cheeks}
    <path d="M66 150 q-22 10 -18 34" stroke="${p.ink}" stroke-width="8" fill="none" stroke-linecap="round"/>
    <path d="M190 150 q22 10 18 34" stroke="${p.ink}" stroke-width="8" fill="none" stroke-linecap="round"/>`),
  congratulations: () => body(`${confetti()}${eyes('closed')}${smile}${cheeks}
    <path d="M66 130 q-26 -20 -22 -52" stroke="${p.ink}" stroke-width="8" fill="none" stroke-linecap="round"/>
    <path d="M190 130 q26 -20 22 -52" stroke="${p.ink}" stroke-width="8" fill="none" stroke-linecap="round"/>
    <circle cx="44" cy="74" r="9" fill="${p.gold}"/><circle cx="212" cy="74" r="9" fill="${p.gold}"/>`),
  wizard: () => body(`${eyes('open')}${smile}${cheeks}
    <path d="M78 82 L128 4 L178 82 Z" fill="${p.violet}" stroke="${p.ink}" stroke-width="6" stroke-linejoin="round"/>
    <ellipse cx="128" cy="84" rx="64" ry="12" fill="${p.violet}" stroke="${p.ink}" stroke-width="6"/>
    <path d="M120 40 l4 9 l10 1 l-8 6 l3 10 l-9 -6 l-9 6 l3 -10 l-8 -6 l10 -1 Z" fill="${p.gold}"/>
    <path d="M190 160 L228 94" stroke="${p.ink}" stroke-width="8" stroke-linecap="round"/>
    <path d="M228 72 l6 14 l15 2 l-11 10 l3 15 l-13 -7 l-13 7 l3 -15 l-11 -10 l15 -2 Z" fill="${p.gold}" stroke="${p.ink}" stroke-width="3"/>
    <circle cx="38" cy="60" r="4" fill="${p.cyan}"/><circle cx="210" cy="36" r="3" fill="${p.lime}"/>`),
};
