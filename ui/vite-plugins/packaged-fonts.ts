import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';

/** The typefaces the themes name, with only the weights and scripts they draw. */
export const FONT_FACES: ReadonlyArray<{ pkg: string; family: string; weights: number[]; subsets: string[] }> = [
  { pkg: 'nunito-sans', family: 'Nunito Sans', weights: [400, 700], subsets: ['latin', 'cyrillic'] },
  { pkg: 'nunito', family: 'Nunito', weights: [400, 700], subsets: ['latin', 'cyrillic'] },
  { pkg: 'jetbrains-mono', family: 'JetBrains Mono', weights: [400], subsets: ['latin', 'cyrillic'] },
  { pkg: 'inter', family: 'Inter', weights: [400, 700], subsets: ['latin', 'cyrillic'] },
  { pkg: 'lora', family: 'Lora', weights: [400, 700], subsets: ['latin', 'cyrillic'] },
  { pkg: 'playfair-display', family: 'Playfair Display', weights: [700], subsets: ['latin', 'cyrillic'] },
  { pkg: 'press-start-2p', family: 'Press Start 2P', weights: [400], subsets: ['latin', 'cyrillic'] },
  { pkg: 'orbitron', family: 'Orbitron', weights: [700], subsets: ['latin'] },
  { pkg: 'fredoka', family: 'Fredoka', weights: [600], subsets: ['latin'] },
  { pkg: 'righteous', family: 'Righteous', weights: [400], subsets: ['latin'] },
];

export const FONT_URL_DIR = '/fonts/woff2/';
const VIRTUAL_ID = 'virtual:packaged-fonts.css';
const RESOLVED_ID = '\0' + VIRTUAL_ID;

interface FontFile {
  name: string;
  path: string;
  family: string;
  weight: number;
  unicodeRange: string;
}

function fontFiles(): FontFile[] {
  const require = createRequire(import.meta.url);
  return FONT_FACES.flatMap(({ pkg, family, weights, subsets }) => {
    const pkgDir = dirname(require.resolve(`@fontsource/${pkg}/package.json`));
    const ranges = JSON.parse(readFileSync(join(pkgDir, 'unicode.json'), 'utf8')) as Record<string, string>;
    return subsets.flatMap((subset) =>
      weights.map((weight) => {
        const name = `${pkg}-${subset}-${weight}-normal.woff2`;
        return { name, path: join(pkgDir, 'files', name), family, weight, unicodeRange: ranges[subset] };
      }),
    );
  });
}

export function fontFaceCss(files: FontFile[]): string {
  return files
    .map(
      (f) =>
        `@font-face{font-family:'${f.family}';font-style:normal;font-display:swap;font-weight:${f.weight};` +
        `src:url(${FONT_URL_DIR}${f.name}) format('woff2');unicode-range:${f.unicodeRange}}`,
    )
    .join('\n');
}

/**
 * Fonts from the npm packages, served under /fonts/woff2/ and described by `import 'virtual:packaged-fonts.css'`
 * in the main stylesheet; nothing is fetched at run time.
 */
export function packagedFonts(): Plugin {
  const files = fontFiles();
  const byName = new Map(files.map((f) => [f.name, f]));
  return {
    name: 'tapquarry-packaged-fonts',
    resolveId(id) {
      return id === VIRTUAL_ID ? RESOLVED_ID : null;
    },
    load(id) {
      return id === RESOLVED_ID ? fontFaceCss(files) : null;
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const url = req.url ?? '';
        const file = url.startsWith(FONT_URL_DIR) ? byName.get(url.slice(FONT_URL_DIR.length)) : undefined;
        if (!file) return next();
        res.setHeader('Content-Type', 'font/woff2');
        res.end(readFileSync(file.path));
      });
    },
    generateBundle() {
      for (const f of files) {
        this.emitFile({ type: 'asset', fileName: `${FONT_URL_DIR.slice(1)}${f.name}`, source: readFileSync(f.path) });
      }
      // A stand-alone copy of the rules for pages that do not load the app's stylesheet.
      this.emitFile({ type: 'asset', fileName: 'fonts/fonts.css', source: fontFaceCss(files) });
    },
  };
}
