// The game hub: catalog and installation, the local game files, the library view and the game runner.
export type {
  ActiveGame,
  DownloadStatus,
  GameCatalogEntry,
  GameDownload,
  InstallProgress,
  InstalledGame,
  MusicTrack,
} from './types';
export type { GameLibraryState } from './game-library-store';
export { NOT_INSTALLED_ERROR, useGameLibraryStore } from './game-library-store';
export { contentTypeFor } from './content-types';
export {
  GAME_CACHE_PREFIX,
  MUSIC_PACK_ID,
  canServiceWorkerServeGameFiles,
  deleteGameData,
  gameCacheName,
  getEntryUrl,
  hasCacheStorage,
  listAudioFiles,
  listGameFiles,
  readTrackTitles,
  resolveGameFileUrl,
  resolveMusicTrackUrl,
} from './file-store';
export { LS_INSTALLED_GAMES, hasUpdate, isInstalled, listInstalled, markPlayed } from './registry';
export { PROTECTED_KEY_PREFIXES } from './storage-sweep';
// The screens and the bundle installer (./install-bundle, ./bundle-zip) stay out of this face so that
// they load on first use; the screens from
// './library/game-library-view' (GameLibraryView) and './runner/game-runner' (GameRunner).
export type { GameRunnerProps } from './runner/game-runner';
export type { GameLibraryViewProps } from './library/game-library-view';
export { ArmedRemoveButton } from './library/remove-button';
export { provideGameLauncher, requestGameLaunch } from './launch';
