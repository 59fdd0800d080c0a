// SVG text of every picture the product ships: catalog covers (also the shell's rotating backdrops), a
// game's loading image and icon, and the mascot poses.
import { characters } from './characters.mjs';
import { motifs } from './motifs.mjs';
import { backdrop, fontFamily, palette, place, spark, svgDocument } from './style.mjs';

export const COVER = { width: 840, height: 480 };
export const HERO = { width: 420, height: 780 };
export const ICON = { width: 128, height: 128 };

function motifOf(id) {
  const motif = motifs[id];
  if (!motif) throw new Error(`no motif for ${id}`);
  return motif;
}

export function coverSvg(id) {
  const { hue, draw } = motifOf(id);
  const { width, height } = COVER;
  return svgDocument(width, height, `${backdrop(id, width, height, hue, 420, 240, 320)}
    ${place(draw(), 420, 240, 300)}
    ${spark(800, 40, 28)}`);
}

function escapeText(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

export function heroSvg(id, name) {
  const { hue, draw } = motifOf(id);
  const { width, height } = HERO;
  return svgDocument(width, height, `${backdrop(id, width, height, hue, 210, 330, 260)}
    ${place(draw(), 210, 330, 280)}
    <text x="210" y="560" font-family="${fontFamily}" font-weight="bold" font-size="38" text-anchor="middle" fill="${palette.white}">${escapeText(name)}</text>
    <rect x="170" y="584" width="80" height="6" rx="3" fill="${palette.lime}"/>
    ${spark(380, 40, 24)}`);
}

export function iconSvg(id) {
  const { hue, draw } = motifOf(id);
  const { width, height } = ICON;
  return svgDocument(width, height, `<clipPath id="round"><rect width="128" height="128" rx="28"/></clipPath>
    <g clip-path="url(#round)">${backdrop(id, width, height, hue, 64, 64, 80)}</g>
    ${place(draw(), 64, 64, 96)}`);
}

export function characterSvg(pose) {
  const draw = characters[pose];
  if (!draw) throw new Error(`no character pose ${pose}`);
  return svgDocument(256, 256, draw());
}

export const coverIds = Object.keys(motifs);
export const characterPoses = Object.keys(characters);
