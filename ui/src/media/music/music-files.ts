// The music packs' stored files come from the game library's file store. Imported from the store's
// own modules: the games index also pulls in views that use this folder.
export type { MusicTrack as TrackTitle } from '../../games/types';
export {
  MUSIC_PACK_ID as BUILT_IN_PACK,
  listAudioFiles,
  readTrackTitles,
  resolveGameFileUrl,
  resolveMusicTrackUrl,
} from '../../games/file-store';

export const ARTIST_PACK_PREFIX = 'music-pack-';
