export type { TrackTitle } from './music-files';
export { ARTIST_PACK_PREFIX, BUILT_IN_PACK } from './music-files';
export type { MusicPlayerDeps, NextTrackHandler } from './music-player';
export type { TrackRef } from './track-order';
export type { MusicActions } from './music-loader';
export { LS_MUSIC_ENABLED, isMusicEnabled, isMusicOn, onMusicEnabledChange, setMusicEnabled, stopMusic, useMusicOn } from './music-switch';
export { loadMusicActions, setMusicMuted, switchMusic, withMusicActions } from './music-loader';
export { MusicToggle } from './music-toggle';
// The player, the library's music cards and the profile's player card are not exported here: they load
// on first use (loadMusicActions, the shell's slots), and a re-export would put them in the first screen's script.
