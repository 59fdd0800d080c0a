import type { Page } from 'playwright-core';

/** A text whose rendered contrast is below what WCAG AA asks for its size. */
export interface IllegibleText {
  text: string;
  /** Where it sits: the classes of the element and its two nearest ancestors. */
  where: string;
  ratio: number;
  needed: number;
  colour: string;
  background: string;
}

interface TextBox {
  text: string;
  where: string;
  /** The text colour with every ancestor's opacity folded into its alpha. */
  rgba: [number, number, number, number];
  large: boolean;
  rects: { x: number; y: number; width: number; height: number }[];
}

const HIDE_STYLE_ID = 'contrast-probe-hide';

/**
 * Measures every visible text inside `surface` against the pixels actually drawn behind it: the texts of
 * the surface are made transparent, the viewport is captured, and each text's colour is compared with
 * the captured pixels under its line boxes (gradients, images and whatever shows through a see-through
 * dialog included). Texts outside the surface stay drawn, so page text showing through a pop-up counts
 * against the pop-up. A text passes when nine in ten of its background pixels give at least 4.5 : 1
 * (3 : 1 for large text: 24 px, or 18.66 px bold).
 */
export async function illegibleTexts(page: Page, surface: string): Promise<IllegibleText[]> {
  return (await ratedTexts(page, surface)).filter((t) => t.ratio < t.needed);
}

/** Every visible text of `surface` with its rendered contrast, measured as `illegibleTexts` does. */
export async function ratedTexts(page: Page, surface: string): Promise<IllegibleText[]> {
  const boxes = await page.evaluate(collectTextBoxes, surface);
  if (boxes.length === 0) throw new Error(`no visible text in ${surface}`);
  await page.evaluate(
    ([id, selector]) => {
      const style = document.createElement('style');
      style.id = id;
      // Confetti is a passing flourish drawn over everything, not a background.
      style.textContent = `${selector}, ${selector} * { color: transparent !important; -webkit-text-fill-color: transparent !important; text-shadow: none !important; caret-color: transparent !important; } body > canvas { visibility: hidden !important; }`;
      document.head.append(style);
    },
    [HIDE_STYLE_ID, surface] as const,
  );
  let shot: Buffer;
  try {
    shot = await page.screenshot({ animations: 'disabled', caret: 'hide' });
  } finally {
    await page.evaluate((id) => document.getElementById(id)?.remove(), HIDE_STYLE_ID);
  }
  return page.evaluate(judge, { png: shot.toString('base64'), boxes });
}

/** Runs in the page. */
function collectTextBoxes(surface: string): TextBox[] {
  const roots = [...document.querySelectorAll(surface)];
  const out: TextBox[] = [];
  const parse = (c: string): [number, number, number, number] => {
    const n = (c.match(/[\d.]+/g) ?? []).map(Number);
    return [n[0] ?? 0, n[1] ?? 0, n[2] ?? 0, n[3] ?? 1];
  };
  const label = (el: Element | null): string =>
    el ? `${el.tagName.toLowerCase()}${el.classList.length ? `.${[...el.classList].join('.')}` : ''}` : '';
  for (const root of roots) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = (node.textContent ?? '').replace(/\s+/g, ' ').trim();
      // Letters or digits only: glyph-only marks (emoji, arrows) carry their own colours.
      if (!/[\p{L}\p{N}]/u.test(text)) continue;
      const el = node.parentElement;
      if (!el || el.closest('[aria-hidden="true"], button:disabled, [aria-disabled="true"] *, input:disabled')) continue;
      const style = getComputedStyle(el);
      if (style.visibility !== 'visible') continue;
      let alpha = 1;
      for (let up: Element | null = el; up; up = up.parentElement) alpha *= Number(getComputedStyle(up).opacity);
      const fill = style.webkitTextFillColor && style.webkitTextFillColor !== style.color ? style.webkitTextFillColor : style.color;
      const rgba = parse(fill);
      rgba[3] *= alpha;
      // Gradient-filled text (clip to text) has no single colour to measure.
      if (rgba[3] < 0.05) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const rects = [...range.getClientRects()]
        .filter((r) => r.width > 2 && r.height > 4 && r.bottom > 0 && r.right > 0 && r.top < innerHeight && r.left < innerWidth)
        // Drawn where it is: not covered by another layer, not scrolled out of a clipping box.
        .filter((r) => {
          const hit = document.elementFromPoint(Math.min(innerWidth - 1, r.left + r.width / 2), Math.min(innerHeight - 1, r.top + r.height / 2));
          return !!hit && (el.contains(hit) || hit.contains(el));
        })
        .map((r) => ({ x: r.left, y: r.top, width: r.width, height: r.height }));
      if (rects.length === 0) continue;
      const size = parseFloat(style.fontSize);
      const weight = Number(style.fontWeight) || 400;
      out.push({
        text: text.slice(0, 60),
        where: [el, el.parentElement, el.parentElement?.parentElement ?? null].map(label).filter(Boolean).join(' < '),
        rgba,
        large: size >= 24 || (size >= 18.66 && weight >= 700),
        rects,
      });
    }
  }
  return out;
}

/** Runs in the page: decodes the capture and rates each text box against it. */
async function judge({ png, boxes }: { png: string; boxes: TextBox[] }): Promise<IllegibleText[]> {
  const image = new Image();
  image.src = `data:image/png;base64,${png}`;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('no 2d context');
  ctx.drawImage(image, 0, 0);
  const scale = image.naturalWidth / innerWidth;
  const lin = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  const lum = (r: number, g: number, b: number) => 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  const hex = (r: number, g: number, b: number) => `#${[r, g, b].map((v) => Math.round(v).toString(16).padStart(2, '0')).join('')}`;
  const rated: IllegibleText[] = [];
  for (const box of boxes) {
    const ratios: { ratio: number; bg: string; fg: string }[] = [];
    for (const rect of box.rects) {
      const x0 = Math.max(0, Math.floor(rect.x * scale));
      const y0 = Math.max(0, Math.floor(rect.y * scale));
      const w = Math.min(canvas.width - x0, Math.ceil(rect.width * scale));
      const h = Math.min(canvas.height - y0, Math.ceil(rect.height * scale));
      if (w <= 0 || h <= 0) continue;
      const data = ctx.getImageData(x0, y0, w, h).data;
      // Every second pixel each way is plenty for line boxes.
      for (let y = 0; y < h; y += 2) {
        for (let x = 0; x < w; x += 2) {
          const i = (y * w + x) * 4;
          const [br, bg, bb] = [data[i], data[i + 1], data[i + 2]];
          const [tr, tg, tb, ta] = box.rgba;
          const fr = tr * ta + br * (1 - ta);
          const fg = tg * ta + bg * (1 - ta);
          const fb = tb * ta + bb * (1 - ta);
          const [hi, lo] = [lum(fr, fg, fb), lum(br, bg, bb)].sort((a, b) => b - a);
          ratios.push({ ratio: (hi + 0.05) / (lo + 0.05), bg: hex(br, bg, bb), fg: hex(fr, fg, fb) });
        }
      }
    }
    if (ratios.length === 0) continue;
    ratios.sort((a, b) => a.ratio - b.ratio);
    const low = ratios[Math.floor(ratios.length * 0.1)];
    const needed = box.large ? 3 : 4.5;
    rated.push({ text: box.text, where: box.where, ratio: Math.round(low.ratio * 100) / 100, needed, colour: low.fg, background: low.bg });
  }
  return rated;
}

/**
 * Texts that run off: past the viewport's sides (outside anything that scrolls sideways), or cut by a box
 * that hides its overflow without an ellipsis.
 */
export function overflowingTexts(page: Page, surface: string): Promise<string[]> {
  return page.evaluate((selector) => {
    const out: string[] = [];
    const scrollsSideways = (el: Element) => {
      for (let up = el.parentElement; up; up = up.parentElement) {
        const s = getComputedStyle(up);
        if ((s.overflowX === 'auto' || s.overflowX === 'scroll') && up.scrollWidth > up.clientWidth) return true;
      }
      return false;
    };
    for (const root of document.querySelectorAll(selector)) {
      for (const el of root.querySelectorAll('*')) {
        const own = [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE && /[\p{L}\p{N}]/u.test(n.textContent ?? ''));
        if (own.length === 0 || el.closest('[aria-hidden="true"]')) continue;
        const r = el.getBoundingClientRect();
        if (r.width === 0 || r.height === 0) continue;
        const s = getComputedStyle(el);
        const text = (el.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 50);
        if ((r.right > innerWidth + 1 || r.left < -1) && !scrollsSideways(el)) out.push(`"${text}" runs off the window (${Math.round(r.left)}..${Math.round(r.right)})`);
        else if (el.clientWidth > 0 && s.overflowX !== 'visible' && s.textOverflow !== 'ellipsis' && el.scrollWidth > el.clientWidth + 1) out.push(`"${text}" is cut (${el.scrollWidth} > ${el.clientWidth})`);
      }
    }
    return out;
  }, surface);
}

/** Visible words in Latin letters, for a page that should read in Russian; `names` are allowed. */
export function latinWords(page: Page, surface: string, names: RegExp): Promise<string[]> {
  return page.evaluate(
    ([selector, pattern]) => {
      const allowed = new RegExp(pattern, 'gu');
      const found = new Set<string>();
      for (const root of document.querySelectorAll(selector)) {
        const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const el = node.parentElement;
          if (!el || el.getClientRects().length === 0 || getComputedStyle(el).visibility !== 'visible') continue;
          const text = (node.textContent ?? '').replace(allowed, ' ');
          for (const word of text.match(/\p{Script=Latin}{2,}/gu) ?? []) found.add(`${word} (in "${(node.textContent ?? '').trim().slice(0, 40)}")`);
        }
      }
      return [...found];
    },
    [surface, names.source] as const,
  );
}
