// Small canvas helpers shared by the games' drawing code.

/** @param {CanvasRenderingContext2D} g */
export function roundedRect(g, x, y, w, h, r, fill) {
  g.beginPath();
  g.roundRect(x, y, w, h, r);
  g.fillStyle = fill;
  g.fill();
}

/** Centred text in the theme's display font. */
export function text(g, value, x, y, size, fill, font, weight = 800) {
  g.font = `${weight} ${size}px ${font}`;
  g.fillStyle = fill;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(value, x, y);
}

/** The product's fixed piece colours (theme-independent, so pieces stay recognisable in every skin). */
export const pieceColours = ['#ffd23f', '#ff9f1c', '#ff5c7a', '#ff6ad5', '#7b5cff', '#3d8bff', '#2ee6d6', '#3ddc84', '#beff06'];

/**
 * A row of choice chips (levels, sizes) centred at `y`: draws them and returns their boxes for hit tests.
 * @param {{ label: string, chosen: boolean, enabled?: boolean }[]} chips
 * @returns {{ x: number, y: number, w: number, h: number }[]}
 */
export function chipRow(g, chips, centreX, y, colours, { width = 104, height = 38, gap = 10 } = {}) {
  const total = chips.length * width + (chips.length - 1) * gap;
  return chips.map((chip, i) => {
    const box = { x: centreX - total / 2 + i * (width + gap), y, w: width, h: height };
    g.globalAlpha = chip.enabled === false && !chip.chosen ? 0.45 : 1;
    roundedRect(g, box.x, box.y, box.w, box.h, height / 2, chip.chosen ? colours.accent : colours.surface || 'rgba(255,255,255,0.04)');
    g.strokeStyle = chip.chosen ? colours.accent : colours.border;
    g.lineWidth = 1;
    g.stroke();
    text(g, chip.label, box.x + box.w / 2, box.y + box.h / 2 + 1, 15, chip.chosen ? colours.inkOn || '#050507' : colours.ink, colours.font, 700);
    g.globalAlpha = 1;
    return box;
  });
}

/** Index of the box holding (x, y), or -1. */
export const hitBox = (boxes, x, y) => boxes.findIndex((b) => x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h);

/**
 * Breaks `value` into lines no wider than `maxWidth` in the current font of `g` (set it first). Lines
 * break at spaces and after hyphens; a piece longer than a whole line is cut between letters.
 * @returns {string[]}
 */
export function wrapLines(g, value, maxWidth) {
  const fits = (text) => g.measureText(text).width <= maxWidth;
  const lines = [];
  let line = '';
  for (const word of value.split(/\s+/).filter(Boolean)) {
    const pieces = word.split(/(?<=-)(?=.)/);
    for (let i = 0; i < pieces.length; i += 1) {
      const joined = line ? `${line}${i ? '' : ' '}${pieces[i]}` : pieces[i];
      if (fits(joined)) {
        line = joined;
        continue;
      }
      if (line) lines.push(line);
      line = pieces[i];
      if (fits(line)) continue;
      // Too long even on a line of its own: the rest of the word is cut between letters.
      line = pieces.slice(i).join('');
      while (!fits(line) && line.length > 1) {
        let cut = line.length - 1;
        while (cut > 1 && !fits(line.slice(0, cut))) cut -= 1;
        lines.push(line.slice(0, cut));
        line = line.slice(cut);
      }
      break;
    }
  }
  if (line) lines.push(line);
  return lines;
}
