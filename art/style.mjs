// The product's look in one place: palette, backgrounds and frames every picture shares, so that covers,
// loading images, icons and characters read as one family.

export const palette = {
  ink: '#050405',
  night: '#14101f',
  white: '#ffffff',
  lime: '#beff06',
  gold: '#ffd23f',
  violet: '#7b5cff',
  cyan: '#2ee6d6',
  coral: '#ff5c7a',
  orange: '#ff9f1c',
  blue: '#3d8bff',
  pink: '#ff6ad5',
  green: '#3ddc84',
};

/** SVG document of the given size; `body` is markup drawn in a width × height view box. */
export function svgDocument(width, height, body) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>\n`;
}

/** Deep gradient tinted by `hue`, a soft glow behind the motif and the shared dotted texture. */
export function backdrop(id, width, height, hue, glowX, glowY, glowRadius) {
  return `
  <defs>
    <linearGradient id="${id}-bg" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="${hue}" stop-opacity="0.55"/>
      <stop offset="0.55" stop-color="${palette.night}"/>
      <stop offset="1" stop-color="${palette.ink}"/>
    </linearGradient>
    <radialGradient id="${id}-glow" cx="${glowX}" cy="${glowY}" r="${glowRadius}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="${hue}" stop-opacity="0.6"/>
      <stop offset="1" stop-color="${hue}" stop-opacity="0"/>
    </radialGradient>
    <pattern id="${id}-dots" width="24" height="24" patternUnits="userSpaceOnUse">
      <circle cx="12" cy="12" r="1.6" fill="${palette.white}" fill-opacity="0.09"/>
    </pattern>
  </defs>
  <rect width="${width}" height="${height}" fill="${palette.ink}"/>
  <rect width="${width}" height="${height}" fill="url(#${id}-bg)"/>
  <rect width="${width}" height="${height}" fill="url(#${id}-glow)"/>
  <rect width="${width}" height="${height}" fill="url(#${id}-dots)"/>`;
}

/** The brand's corner mark: a lime spark, the same on every cover. */
export function spark(x, y, size) {
  const s = size / 2;
  return `<path transform="translate(${x} ${y})" d="M0 ${-s} L${s * 0.28} ${-s * 0.28} L${s} 0 L${s * 0.28} ${s * 0.28} L0 ${s} L${-s * 0.28} ${s * 0.28} L${-s} 0 L${-s * 0.28} ${-s * 0.28} Z" fill="${palette.lime}"/>`;
}

/** Places a motif drawn in a 100 × 100 box with its centre at (cx, cy), `size` pixels across. */
export function place(motif, cx, cy, size) {
  const k = size / 100;
  return `<g transform="translate(${cx - size / 2} ${cy - size / 2}) scale(${k})">${motif}</g>`;
}

export const fontFamily = 'DejaVu Sans, sans-serif';
