/** Where the player finds a music pack's stored files; the game library's file store answers these. */
export interface TrackTitle {
  filename?: string;
  title?: string;
}

export const BUILT_IN_PACK = 'music-pack';
export const ARTIST_PACK_PREFIX = 'music-pack-';

export async function listAudioFiles(packId: string): Promise<string[]> {
  void packId;
  return [];
}

export async function readTrackTitles(packId: string): Promise<TrackTitle[] | null> {
  void packId;
  return null;
}

export async function resolveGameFileUrl(packId: string, file: string): Promise<string> {
  return `/game-files/${packId}/${file}`;
}

export function resolveMusicTrackUrl(file: string): Promise<string> {
  return resolveGameFileUrl(BUILT_IN_PACK, file);
}
