// The library's fixed line-up: the built-in arcade game and ten featured catalog games, each with its
// own packaged cover art.
import type { GameTextKey } from '../texts';

export const ARCADE_GAME_ID = 'blade-rush';

export interface FeaturedGame {
  id: string;
  name: string;
  /** Dictionary key of the genre's name. */
  genre: string;
  /** Shown until the catalog gives the real size. */
  approxSize: string;
}

const puzzle = 'games.genre.puzzle';
const strategy = 'games.genre.strategy';

export const FEATURED_GAMES: readonly FeaturedGame[] = [
  { id: 'block-stack', name: 'Block Stack', genre: puzzle, approxSize: '~103 KB' },
  { id: 'gem-swap', name: 'Gem Swap', genre: 'games.genre.gemSwap', approxSize: '~3.5 MB' },
  { id: 'orbit-guard', name: 'Orbit Guard', genre: 'games.genre.action', approxSize: '~1.2 MB' },
  { id: 'tile-merge', name: 'Tile Merge', genre: puzzle, approxSize: '~80 KB' },
  { id: 'sea-grid', name: 'Sea Grid', genre: strategy, approxSize: '~200 KB' },
  { id: 'king-board', name: 'King Board', genre: strategy, approxSize: '~250 KB' },
  { id: 'trivia-run', name: 'Trivia Run', genre: 'games.genre.trivia', approxSize: '~180 KB' },
  { id: 'three-line', name: 'Three Line', genre: strategy, approxSize: '~150 KB' },
  { id: 'slide-grid', name: 'Slide Grid', genre: puzzle, approxSize: '~150 KB' },
  { id: 'card-table', name: 'Card Table', genre: 'games.genre.cards', approxSize: '~800 KB' },
];

export const FEATURED_IDS: ReadonlySet<string> = new Set(FEATURED_GAMES.map((g) => g.id));

export const coverArt = (id: string) => `/brand-kit-game/${id}.webp`;

export type LibraryFilter = 'all' | 'installed' | 'puzzle' | 'action' | 'cards' | 'music';

export const FILTERS: ReadonlyArray<{ id: LibraryFilter; label: GameTextKey }> = [
  { id: 'all', label: 'filterAll' },
  { id: 'installed', label: 'filterInstalled' },
  { id: 'puzzle', label: 'filterPuzzle' },
  { id: 'action', label: 'filterAction' },
  { id: 'cards', label: 'filterCards' },
  { id: 'music', label: 'filterMusic' },
];

const CATEGORY_FILTERS: Partial<Record<LibraryFilter, readonly string[]>> = {
  puzzle: ['puzzle', 'gem-swap', 'classic'],
  action: ['action', 'reflex', 'arcade'],
  cards: ['cards', 'card', 'card-table'],
};

/** Whether a game id shows under the filter; category filters read the catalog's categories. */
export function isVisibleUnder(
  filter: LibraryFilter,
  id: string,
  categoriesOf: (id: string) => readonly string[] | undefined,
  isInstalled: (id: string) => boolean,
): boolean {
  switch (filter) {
    case 'all':
      return true;
    case 'music':
      return false;
    case 'installed':
      return id === ARCADE_GAME_ID || isInstalled(id);
    default: {
      if (filter === 'cards' && id === 'card-table') return true;
      const wanted = CATEGORY_FILTERS[filter] ?? [];
      return (categoriesOf(id) ?? []).some((c) => wanted.includes(c));
    }
  }
}

/** B below 1 KiB, whole KB below 1 MiB, MB with one decimal above. */
export function formatBundleSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
