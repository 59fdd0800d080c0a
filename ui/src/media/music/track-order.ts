import { ARTIST_PACK_PREFIX, BUILT_IN_PACK, listAudioFiles } from './music-files';
import { BUILT_IN_TRACKS } from './music-player';

export interface TrackRef {
  pack: string;
  track: string;
}

const firstBuiltIn = (): TrackRef => ({ pack: BUILT_IN_PACK, track: BUILT_IN_TRACKS[0] });

/** Installed artist packs in the order the player walks them. */
export function artistPacks(installedIds: readonly string[]): string[] {
  return installedIds.filter((id) => id.startsWith(ARTIST_PACK_PREFIX)).sort();
}

async function firstFileOf(pack: string | undefined): Promise<TrackRef | null> {
  if (!pack) return null;
  const [first] = await listAudioFiles(pack);
  return first ? { pack, track: first } : null;
}

/** The built-in tracks, then each artist pack played through, then the built-in pack again. */
export async function nextAcrossPacks(current: TrackRef, installedIds: readonly string[]): Promise<TrackRef> {
  const packs = artistPacks(installedIds);
  if (current.pack === BUILT_IN_PACK) {
    const index = (BUILT_IN_TRACKS as readonly string[]).indexOf(current.track);
    if (index >= 0 && index < BUILT_IN_TRACKS.length - 1) return { pack: BUILT_IN_PACK, track: BUILT_IN_TRACKS[index + 1] };
    return (await firstFileOf(packs[0])) ?? firstBuiltIn();
  }
  const files = await listAudioFiles(current.pack);
  const index = files.indexOf(current.track);
  if (index >= 0 && index < files.length - 1) return { pack: current.pack, track: files[index + 1] };
  return (await firstFileOf(packs.find((pack) => pack > current.pack))) ?? firstBuiltIn();
}

/** The five built-in tracks, then each installed artist pack's stored files. */
export async function buildPlaylist(installedIds: readonly string[]): Promise<TrackRef[]> {
  const list: TrackRef[] = BUILT_IN_TRACKS.map((track) => ({ pack: BUILT_IN_PACK, track }));
  for (const pack of artistPacks(installedIds)) {
    for (const track of await listAudioFiles(pack)) list.push({ pack, track });
  }
  return list;
}

/** Index of the current entry (0 when absent), moved by step with wrap-around both ways. */
export function stepIndex(list: readonly TrackRef[], current: TrackRef, step: number): number {
  const n = list.length;
  const found = list.findIndex((e) => e.pack === current.pack && e.track === current.track);
  const index = found < 0 ? 0 : found;
  return (((index + step) % n) + n) % n;
}
