// Drawing of the table: the felt, cards, seats, chips and the action buttons. Everything is laid out in
// a fixed 420 × 724 space that game.js scales to the canvas.
import { roundedRect, text } from './kit/draw.js';

export const VIEW = { width: 420, height: 724 };
export const CENTRE = { x: 210, y: 244 };
export const FELT = { x: 46, y: 66, w: 328, h: 372, r: 128 };

const SPOTS = {
  leftLow: { x: 52, y: 338 }, leftHigh: { x: 52, y: 150 },
  top: { x: 210, y: 40 },
  rightHigh: { x: 368, y: 150 }, rightLow: { x: 368, y: 338 },
};
/**
 * Where the computer players sit, clockwise from the player's left, by how many there are (never level
 * with the board: their cards would cover it).
 */
export const SEAT_SPOTS = {
  3: [SPOTS.leftHigh, SPOTS.top, SPOTS.rightHigh],
  4: [SPOTS.leftLow, SPOTS.leftHigh, SPOTS.rightHigh, SPOTS.rightLow],
  5: [SPOTS.leftLow, SPOTS.leftHigh, SPOTS.top, SPOTS.rightHigh, SPOTS.rightLow],
};
export const PLAYER_SPOT = { x: 210, y: 466 };
export const SEAT_BOX = { w: 98, h: 52 };

const FACE = '#f8f6ff';
const RED = '#e0344e';
const BLACK = '#1d1830';
const BACK = '#7b5cff';
const SUITS = { s: '♠', h: '♥', d: '♦', c: '♣' };
const CARD_FONT = '"DejaVu Sans", sans-serif';

/** Relative luminance (0 black … 1 white) of a #rgb or #rrggbb colour; null for any other form. */
function luminance(colour) {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(colour?.trim() ?? '')?.[1];
  if (!hex) return null;
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join('') : hex;
  const [r, g, b] = [0, 2, 4].map((i) => {
    const v = parseInt(full.slice(i, i + 2), 16) / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/**
 * Colours for marks on the dark felt and seat boxes: light whatever the theme, with the theme's accent
 * and warning colours where they stand out against the dark (a light theme's black accent does not).
 */
export function feltColours(colours) {
  const onDark = (colour, fallback) => ((luminance(colour) ?? 1) >= 0.2 ? colour : fallback);
  return { ink: '#ffffff', soft: 'rgba(255, 255, 255, 0.62)', accent: onDark(colours.accent, '#ffffff'), hot: onDark(colours.hot, '#ff6b6b'), font: colours.font };
}

const lerp = (a, b, f) => ({ x: a.x + (b.x - a.x) * f, y: a.y + (b.y - a.y) * f });

/** Where a seat's bet chips lie: on the way from the seat to the middle. */
export const betSpot = (spot) => (spot === PLAYER_SPOT ? { x: 210, y: 326 } : lerp(spot, CENTRE, spot.y > 300 ? 0.46 : 0.52));

/** Where a seat's two cards (each `w` wide, side by side) lie: on the table's side of its box. */
export function cardSpot(spot, w) {
  const both = w * 2 + 2;
  if (spot.y < 100) return { x: spot.x - both / 2, y: spot.y + SEAT_BOX.h / 2 + 6 };
  return { x: spot.x < CENTRE.x ? spot.x + SEAT_BOX.w / 2 + 4 : spot.x - SEAT_BOX.w / 2 - 4 - both, y: spot.y - 26 };
}

/** The green table with its rim. */
export function drawFelt(g) {
  const { x, y, w, h, r } = FELT;
  roundedRect(g, x - 8, y - 8, w + 16, h + 16, r + 8, '#2a1d14');
  const shade = g.createRadialGradient(CENTRE.x, CENTRE.y - 30, 20, CENTRE.x, CENTRE.y, h * 0.65);
  shade.addColorStop(0, '#1f7a4d');
  shade.addColorStop(1, '#0f4a2f');
  roundedRect(g, x, y, w, h, r, shade);
  g.strokeStyle = 'rgba(255, 255, 255, 0.12)';
  g.lineWidth = 2;
  g.beginPath();
  g.roundRect(x + 12, y + 12, w - 24, h - 24, r - 12);
  g.stroke();
}

/**
 * A card face up (`card` like "Td"), or its back when `card` is null. `dim` greys it (a folded hand),
 * `lit` rings it (a winning hand), `arriving` (1 → 0) slides it in as it is dealt.
 */
export function drawCard(g, card, x, y, w, h, { dim = false, lit = '', arriving = 0 } = {}) {
  g.globalAlpha = (dim ? 0.4 : 1) * (1 - arriving);
  y -= arriving * 14;
  const r = Math.max(3, w * 0.12);
  g.shadowColor = 'rgba(0, 0, 0, 0.35)';
  g.shadowBlur = 6;
  g.shadowOffsetY = 2;
  roundedRect(g, x, y, w, h, r, card ? FACE : BACK);
  g.shadowColor = 'transparent';
  if (!card) {
    g.strokeStyle = 'rgba(255, 255, 255, 0.55)';
    g.lineWidth = 1.5;
    g.beginPath();
    g.roundRect(x + 3, y + 3, w - 6, h - 6, r - 2);
    g.stroke();
    text(g, '♠', x + w / 2, y + h / 2 + 1, w * 0.45, 'rgba(255, 255, 255, 0.5)', CARD_FONT, 400);
  } else {
    const ink = card[1] === 'h' || card[1] === 'd' ? RED : BLACK;
    const rank = card[0] === 'T' ? '10' : card[0];
    text(g, rank, x + w * 0.3, y + h * 0.2, w * 0.38, ink, CARD_FONT, 700);
    text(g, SUITS[card[1]], x + w * 0.3, y + h * 0.42, w * 0.3, ink, CARD_FONT, 400);
    text(g, SUITS[card[1]], x + w * 0.64, y + h * 0.7, w * 0.52, ink, CARD_FONT, 400);
  }
  if (lit) {
    g.strokeStyle = lit;
    g.lineWidth = 2.5;
    g.beginPath();
    g.roundRect(x - 1, y - 1, w + 2, h + 2, r + 1);
    g.stroke();
  }
  g.globalAlpha = 1;
}

/** A bet in front of a seat: a chip and the amount. */
export function drawBet(g, at, label, colours) {
  g.font = `800 13px ${colours.font}`;
  const w = g.measureText(label).width + 30;
  roundedRect(g, at.x - w / 2, at.y - 11, w, 22, 11, 'rgba(5, 5, 7, 0.55)');
  g.beginPath();
  g.arc(at.x - w / 2 + 11, at.y, 7, 0, Math.PI * 2);
  g.fillStyle = '#ffd23f';
  g.fill();
  g.strokeStyle = '#ff9f1c';
  g.lineWidth = 2;
  g.setLineDash([3, 3]);
  g.stroke();
  g.setLineDash([]);
  text(g, label, at.x + 8, at.y + 1, 13, '#ffffff', colours.font);
}

/** The dealer button. */
export function drawDealer(g, at) {
  g.beginPath();
  g.arc(at.x, at.y, 10, 0, Math.PI * 2);
  g.fillStyle = '#ffffff';
  g.fill();
  text(g, 'D', at.x, at.y + 1, 12, BLACK, CARD_FONT, 800);
}

/**
 * A seat's box: name (or what it just did) over its chips. `tone`: 'turn' rings it, 'won' lights it,
 * 'out' greys it. `felt`: the colours of `feltColours`.
 */
export function drawSeat(g, spot, { name, chips, note, noteColour, tone, w = SEAT_BOX.w }, felt) {
  const x = spot.x - w / 2;
  const y = spot.y - SEAT_BOX.h / 2;
  g.globalAlpha = tone === 'out' ? 0.45 : 1;
  roundedRect(g, x, y, w, SEAT_BOX.h, 12, 'rgba(12, 12, 18, 0.88)');
  g.strokeStyle = tone === 'turn' || tone === 'won' ? felt.accent : 'rgba(255, 255, 255, 0.14)';
  g.lineWidth = tone === 'turn' || tone === 'won' ? 2.5 : 1;
  g.stroke();
  text(g, note || name, spot.x, y + 16, 13, note ? noteColour || felt.accent : felt.soft, felt.font, 700);
  text(g, chips, spot.x, y + 36, 16, felt.ink, felt.font, 800);
  g.globalAlpha = 1;
}

/**
 * A button of the action row: `label` over an optional `detail`, the keyboard `hint` in its corner.
 * @returns {{ x: number, y: number, w: number, h: number }}
 */
export function drawButton(g, box, { label, detail = '', hint = '', enabled = true, primary = false }, colours) {
  g.globalAlpha = enabled ? 1 : 0.35;
  roundedRect(g, box.x, box.y, box.w, box.h, 14, primary ? colours.accent : 'rgba(255, 255, 255, 0.07)');
  if (!primary) {
    g.strokeStyle = colours.border || 'rgba(255, 255, 255, 0.12)';
    g.lineWidth = 1;
    g.stroke();
  }
  const ink = primary ? colours.inkOn || '#050507' : colours.ink;
  const mid = box.y + box.h / 2;
  text(g, label, box.x + box.w / 2, detail ? mid - 9 : mid + 1, 16, ink, colours.font, 800);
  if (detail) text(g, detail, box.x + box.w / 2, mid + 12, 14, ink, colours.font, 700);
  if (hint) {
    g.globalAlpha *= 0.55;
    text(g, hint, box.x + box.w - 10, box.y + 10, 10, ink, colours.font, 700);
  }
  g.globalAlpha = 1;
  return box;
}
