// The music packs' stored files come from the game library's file store.
export type { MusicTrack as TrackTitle } from '../../games';
export { MUSIC_PACK_ID as BUILT_IN_PACK, listAudioFiles, readTrackTitles, resolveGameFileUrl, resolveMusicTrackUrl } from '../../games';

export const ARTIST_PACK_PREFIX = 'music-pack-';
