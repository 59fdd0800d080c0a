import type { GameCatalogEntry, GameDownload } from '../types';

/** What every game card shows and does, whatever its design. */
export interface GameCardProps {
  installed: boolean;
  updatable: boolean;
  /** The library's current download, whichever game it belongs to. */
  download: GameDownload | null;
  /** The game whose start is waiting, if any: its Play says so and does nothing meanwhile. */
  launching?: string | null;
  onInstall: (entry: GameCatalogEntry) => void;
  onLaunch: (entry: GameCatalogEntry) => void;
  onRemove: (id: string) => void;
}
