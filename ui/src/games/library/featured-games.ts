// The library's fixed line-up: the built-in arcade game and ten featured catalog games, each with its
// own packaged cover art.
import { formatNumberIn, translate } from '../../base/i18n';
import type { GameTextKey } from '../texts';

export const ARCADE_GAME_ID = 'blade-rush';

export interface FeaturedGame {
  id: string;
  name: string;
  /** Dictionary key of the genre's name. */
  genre: string;
  /** Bytes, shown as an estimate until the catalog gives the real size. */
  approxBytes: number;
}

const puzzle = 'games.genre.puzzle';
const strategy = 'games.genre.strategy';

export const FEATURED_GAMES: readonly FeaturedGame[] = [
  { id: 'block-stack', name: 'Block Stack', genre: puzzle, approxBytes: 105_472 },
  { id: 'gem-swap', name: 'Gem Swap', genre: 'games.genre.gemSwap', approxBytes: 3_670_016 },
  { id: 'orbit-guard', name: 'Orbit Guard', genre: 'games.genre.action', approxBytes: 1_258_291 },
  { id: 'tile-merge', name: 'Tile Merge', genre: puzzle, approxBytes: 81_920 },
  { id: 'sea-grid', name: 'Sea Grid', genre: strategy, approxBytes: 204_800 },
  { id: 'king-board', name: 'King Board', genre: strategy, approxBytes: 256_000 },
  { id: 'trivia-run', name: 'Trivia Run', genre: 'games.genre.trivia', approxBytes: 184_320 },
  { id: 'three-line', name: 'Three Line', genre: strategy, approxBytes: 153_600 },
  { id: 'slide-grid', name: 'Slide Grid', genre: puzzle, approxBytes: 153_600 },
  { id: 'card-table', name: 'Card Table', genre: 'games.genre.cards', approxBytes: 819_200 },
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

/** B below 1 KiB, whole KB below 1 MiB, MB with one decimal above; units and decimal mark of the language. */
export function formatBundleSize(bytes: number, locale = 'en'): string {
  const [b, kb, mb] = ['games.unitB', 'games.unitKB', 'games.unitMB'].map((key) => translate(locale, key));
  if (bytes < 1024) return `${bytes} ${b}`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} ${kb}`;
  return `${formatNumberIn(locale, bytes / (1024 * 1024), { minimumFractionDigits: 1, maximumFractionDigits: 1 })} ${mb}`;
}
