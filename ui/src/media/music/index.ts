export type { TrackTitle } from './music-files';
export { ARTIST_PACK_PREFIX, BUILT_IN_PACK } from './music-files';
export type { MusicPlayerDeps, NextTrackHandler } from './music-player';
export { BUILT_IN_TRACKS, LS_MUSIC_DOWNLOADED, LS_MUSIC_ENABLED, MusicPlayer, musicPlayer } from './music-player';
export type { TrackRef } from './track-order';
export { buildPlaylist, nextAcrossPacks, stepIndex } from './track-order';
export { MusicToggle } from './music-toggle';
export { ARTIST_PACK_IDS, ArtistPackCard, BuiltInMusicCard, DEFAULT_MUSIC_ARTIST, MusicSection } from './music-pack-cards';
export { MusicPlayerCard } from './music-player-card';
