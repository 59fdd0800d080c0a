/** One game or music pack of the server's catalog. */
export interface GameCatalogEntry {
  id: string;
  name: string;
  /** Any difference from the installed version means an update. */
  version: string;
  /** Absolute when it starts with "http", otherwise a path on the application's server. */
  bundleUrl: string;
  /** Bytes; the progress total when the download has no content-length. */
  bundleSize: number;
  icon?: string;
  categories: string[];
  author: string;
  trackCount?: number;
}

export interface InstalledGame {
  manifest: GameCatalogEntry;
  cachedVersion: string;
  installedAt: number;
  lastPlayedAt: number | null;
}

export interface InstallProgress {
  loaded: number;
  total: number;
  /** loaded ÷ total, or 0 when the total is unknown. */
  ratio: number;
}

export type DownloadStatus = 'downloading' | 'unpacking' | 'ready' | 'error';

export interface GameDownload {
  gameId: string;
  status: DownloadStatus;
  progress: number;
  error?: string;
}

export interface ActiveGame {
  manifest: GameCatalogEntry;
  entryUrl: string;
}

export interface MusicTrack {
  filename: string;
  title: string;
}
