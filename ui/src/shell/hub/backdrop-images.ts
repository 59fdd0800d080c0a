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
  'three-line',
  'slide-grid',
  'card-table',
  'music-pack',
  'music-pack-fan1',
  'music-pack-fan2',
  'music-pack-fan3',
  'music-pack-fan4',
].map((id) => `/brand-kit-game/${id}.webp`);

export const BACKDROP_ROTATE_MS = 300_000;
export const BACKDROP_FADE_MS = 800;
