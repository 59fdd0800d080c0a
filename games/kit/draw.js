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
