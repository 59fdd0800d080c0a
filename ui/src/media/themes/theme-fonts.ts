import type { ThemeDefinition } from '../../base/theme/theme-table';

const unquoted = (family: string) => family.trim().replace(/^['"]|['"]$/g, '');

/**
 * Fetches the typefaces a theme names (every packaged weight and script), so that a switch to it
 * draws its first frame in them instead of a fallback that swaps a moment later.
 */
export function preloadThemeFonts(theme: ThemeDefinition, fonts: FontFaceSet | undefined = document.fonts): void {
  if (!fonts) return;
  const families = new Set([theme.fontDisplay, theme.fontBody, theme.fontMono].map((stack) => unquoted(stack.split(',')[0])));
  fonts.forEach((face) => {
    if (face.status === 'unloaded' && families.has(unquoted(face.family))) face.load().catch(() => {});
  });
}
