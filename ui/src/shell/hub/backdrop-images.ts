/** Catalog cover art behind the top strip, the hub home and the game library. */
export const BACKDROP_IMAGES: readonly string[] = [
  'blade-rush',
  'block-stack',
  'gem-swap',
  'orbit-guard',
  'tile-merge',
  'sea-grid',
  'king-board',
  'trivia-run',
  'card-table',
  'star-tap',
  'rune-lock',
  'sky-hopper',
  'music-pack',
  'music-dusk',
  'music-ember',
  'music-tide',
].map((id) => `/brand-kit-game/covers/${id}.webp`);

export const BACKDROP_ROTATE_MS = 300_000;
export const BACKDROP_FADE_MS = 800;
