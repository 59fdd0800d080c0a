/** One look of the hub. Games receive the whole object as their `tokens`. */
export interface ThemeDefinition {
  id: ThemeId;
  name: string;
  blurb: string;
  unlockDays: number;
  /** Announced but not earnable by streak. */
  comingSoon: boolean;
  /** A CSS background (may be a gradient). */
  bg: string;
  surface: string;
  surface2: string;
  border: string;
  ink: string;
  inkSoft: string;
  /** Text drawn on the accent colour. */
  inkOn: string;
  accent: string;
  /** Accent for text on the background, where the accent itself is too light or too dark to read. */
  accentText?: string;
  accent2: string;
  hot: string;
  /** The background's dominant colour as "r g b", for overlays and the page colour. */
  bgOverlayRgb?: string;
  fontDisplay: string;
  fontBody: string;
  fontMono: string;
  /** Small, medium, large corner radii in px. */
  radius: readonly [number, number, number];
  shadow: readonly [string, string, string];
  motion: string;
}

export const THEME_IDS = ['classic', 'ghibli', 'cyber', 'pop', 'vapor', 'arcade', 'steam', 'minimal'] as const;
export type ThemeId = (typeof THEME_IDS)[number];

const MONO = "'JetBrains Mono', ui-monospace, 'SFMono-Regular', Menlo, monospace";
const NUNITO = "'Nunito', 'Nunito Sans', system-ui, sans-serif";

/** In display order. */
export const THEMES: readonly ThemeDefinition[] = [
  {
    id: 'classic',
    name: 'Classic',
    blurb: 'Night quarry, lime glow. The original look.',
    unlockDays: 0,
    comingSoon: false,
    bg: 'radial-gradient(ellipse at top, #131318 0%, #050507 60%)',
    surface: 'rgba(255, 255, 255, 0.04)',
    surface2: 'rgba(255, 255, 255, 0.02)',
    border: 'rgba(255, 255, 255, 0.08)',
    ink: '#ffffff',
    inkSoft: 'rgba(255, 255, 255, 0.55)',
    inkOn: '#050507',
    accent: '#BEFF06',
    accent2: '#6E9300',
    hot: '#FF5E5E',
    fontDisplay: "'Nunito Sans', 'Nunito', system-ui, sans-serif",
    fontBody: "'Nunito Sans', 'Nunito', system-ui, sans-serif",
    fontMono: MONO,
    radius: [10, 14, 24],
    shadow: ['0 1px 3px rgba(0, 0, 0, 0.45)', '0 8px 24px rgba(0, 0, 0, 0.5)', '0 0 40px rgba(190, 255, 6, 0.28)'],
    motion: 'Quick, springy presses; soft fades between views.',
  },
  {
    id: 'ghibli',
    name: 'Ghibli',
    blurb: 'Warm paper, ink and a burnt-orange sunset.',
    unlockDays: 7,
    comingSoon: false,
    bg: 'linear-gradient(180deg, #f7eedc 0%, #efe2c8 100%)',
    surface: 'rgba(255, 251, 242, 0.78)',
    surface2: 'rgba(120, 84, 40, 0.07)',
    border: 'rgba(92, 62, 30, 0.24)',
    ink: '#2e2317',
    inkSoft: 'rgba(46, 35, 23, 0.82)',
    inkOn: '#fff8ec',
    accent: '#b34a12',
    accentText: '#9a3f0c',
    accent2: '#4c6a2c',
    hot: '#b3261e',
    bgOverlayRgb: '247 238 220',
    fontDisplay: "'Lora', Georgia, serif",
    fontBody: NUNITO,
    fontMono: MONO,
    radius: [2, 3, 4],
    shadow: ['0 1px 0 rgba(92, 62, 30, 0.18)', '0 3px 0 rgba(92, 62, 30, 0.16)', '0 12px 28px rgba(92, 62, 30, 0.2)'],
    motion: 'Unhurried drifts, like paper settling on a desk.',
  },
  {
    id: 'cyber',
    name: 'Cyberpunk',
    blurb: 'Neon magenta and cyan over a midnight grid.',
    unlockDays: 14,
    comingSoon: false,
    bg: 'linear-gradient(180deg, #0d0618 0%, #05030a 100%)',
    surface: 'rgba(255, 43, 214, 0.07)',
    surface2: 'rgba(0, 240, 255, 0.04)',
    border: 'rgba(0, 240, 255, 0.3)',
    ink: '#eafcff',
    inkSoft: 'rgba(200, 240, 255, 0.7)',
    inkOn: '#07020d',
    accent: '#ff2bd6',
    accentText: '#ff5ce0',
    accent2: '#00f0ff',
    hot: '#ff3b5c',
    bgOverlayRgb: '8 4 16',
    fontDisplay: "'Orbitron', 'JetBrains Mono', sans-serif",
    fontBody: MONO,
    fontMono: MONO,
    radius: [0, 2, 2],
    shadow: ['0 0 0 1px rgba(0, 240, 255, 0.35)', '0 0 14px rgba(255, 43, 214, 0.35)', '0 0 32px rgba(0, 240, 255, 0.35)'],
    motion: 'Snappy cuts with a short glitch flicker.',
  },
  {
    id: 'pop',
    name: 'Pop',
    blurb: 'Pastel sky, cream, lime and pink in bold outlines.',
    unlockDays: 21,
    comingSoon: false,
    bg: 'linear-gradient(180deg, #bfe6ff 0%, #fff6dc 100%)',
    surface: '#ffffff',
    surface2: '#fff0f6',
    border: '#1b1530',
    ink: '#1b1530',
    inkSoft: 'rgba(27, 21, 48, 0.82)',
    inkOn: '#1b1530',
    accent: '#b8f135',
    accentText: '#2f5500',
    accent2: '#ff5fa2',
    hot: '#a3142b',
    bgOverlayRgb: '191 230 255',
    fontDisplay: "'Fredoka', 'Nunito', sans-serif",
    fontBody: NUNITO,
    fontMono: MONO,
    radius: [10, 16, 26],
    shadow: ['2px 2px 0 #1b1530', '4px 4px 0 #1b1530', '6px 6px 0 #1b1530'],
    motion: 'Bouncy overshoots and squashy presses.',
  },
  {
    id: 'vapor',
    name: 'Vaporwave',
    blurb: 'A purple-to-magenta sunset with cyan and pink.',
    unlockDays: 28,
    comingSoon: false,
    bg: 'linear-gradient(180deg, #250c48 0%, #4f1360 55%, #7e1a5f 100%)',
    surface: 'rgba(255, 255, 255, 0.08)',
    surface2: 'rgba(255, 255, 255, 0.04)',
    border: 'rgba(255, 170, 240, 0.3)',
    ink: '#fff4fd',
    inkSoft: 'rgba(255, 236, 252, 0.8)',
    inkOn: '#1a0630',
    accent: '#3ff3ff',
    accent2: '#ff71ce',
    hot: '#ffc2d0',
    bgOverlayRgb: '37 12 72',
    fontDisplay: "'Righteous', 'Nunito Sans', sans-serif",
    fontBody: "'Nunito Sans', 'Nunito', system-ui, sans-serif",
    fontMono: MONO,
    radius: [8, 14, 22],
    shadow: ['0 2px 6px rgba(26, 6, 48, 0.45)', '0 8px 24px rgba(255, 113, 206, 0.25)', '0 0 36px rgba(63, 243, 255, 0.35)'],
    motion: 'Slow, dreamy glides with a lingering glow.',
  },
  {
    id: 'arcade',
    name: 'Arcade',
    blurb: 'Pink and amber lights on a deep purple cabinet.',
    unlockDays: 0,
    comingSoon: false,
    bg: 'radial-gradient(ellipse at top, #2b1250 0%, #12062a 65%)',
    surface: 'rgba(255, 62, 181, 0.08)',
    surface2: 'rgba(255, 210, 62, 0.05)',
    border: 'rgba(255, 62, 181, 0.32)',
    ink: '#fff3fb',
    inkSoft: 'rgba(255, 235, 250, 0.72)',
    inkOn: '#12062a',
    accent: '#ff3eb5',
    accentText: '#ff7acd',
    accent2: '#ffd23e',
    hot: '#ff6a5f',
    bgOverlayRgb: '18 6 42',
    fontDisplay: "'Press Start 2P', 'JetBrains Mono', monospace",
    fontBody: NUNITO,
    fontMono: MONO,
    radius: [4, 6, 10],
    shadow: ['0 2px 0 rgba(0, 0, 0, 0.5)', '0 4px 0 rgba(255, 62, 181, 0.45)', '0 0 30px rgba(255, 62, 181, 0.45)'],
    motion: 'Stepped, pixel-snappy moves; blinking highlights.',
  },
  {
    id: 'steam',
    name: 'Steampunk',
    blurb: 'Brass fittings, mahogany panels and serif type.',
    unlockDays: 0,
    comingSoon: true,
    bg: 'linear-gradient(180deg, #2c170e 0%, #1a0d08 100%)',
    surface: 'rgba(214, 164, 84, 0.08)',
    surface2: 'rgba(214, 164, 84, 0.04)',
    border: 'rgba(214, 164, 84, 0.36)',
    ink: '#f4e6cc',
    inkSoft: 'rgba(244, 230, 204, 0.74)',
    inkOn: '#1f0f08',
    accent: '#d6a454',
    accent2: '#9c5a3a',
    hot: '#ff8f78',
    bgOverlayRgb: '26 13 8',
    fontDisplay: "'Playfair Display', Georgia, serif",
    fontBody: "'Lora', Georgia, serif",
    fontMono: MONO,
    radius: [3, 6, 10],
    shadow: ['0 1px 2px rgba(0, 0, 0, 0.5)', '0 6px 16px rgba(0, 0, 0, 0.5)', '0 0 28px rgba(214, 164, 84, 0.3)'],
    motion: 'Weighty, geared movements that click into place.',
  },
  {
    id: 'minimal',
    name: 'Minimal',
    blurb: 'Pure black on white. Nothing else.',
    unlockDays: 0,
    comingSoon: false,
    bg: '#ffffff',
    surface: '#ffffff',
    surface2: '#f4f4f4',
    border: '#e0e0e0',
    ink: '#000000',
    inkSoft: 'rgba(0, 0, 0, 0.64)',
    inkOn: '#ffffff',
    accent: '#000000',
    accent2: '#555555',
    hot: '#d0021b',
    bgOverlayRgb: '255 255 255',
    fontDisplay: "'Inter', system-ui, sans-serif",
    fontBody: "'Inter', system-ui, sans-serif",
    fontMono: MONO,
    radius: [6, 10, 16],
    shadow: ['0 1px 2px rgba(0, 0, 0, 0.06)', '0 4px 12px rgba(0, 0, 0, 0.08)', '0 12px 32px rgba(0, 0, 0, 0.12)'],
    motion: 'Plain, short fades; nothing bounces.',
  },
];

export const DEFAULT_THEME_ID: ThemeId = 'classic';

export function isThemeId(value: unknown): value is ThemeId {
  return typeof value === 'string' && (THEME_IDS as readonly string[]).includes(value);
}

export function getTheme(id: string): ThemeDefinition | undefined {
  return THEMES.find((theme) => theme.id === id);
}
