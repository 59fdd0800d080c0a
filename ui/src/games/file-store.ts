// The game file store: a local copy of each installed bundle, kept in one Cache Storage cache per game
// (keys "/game-files/{id}/{path}", shared with the service worker) or, where Cache Storage cannot be
// used, in IndexedDB. Games themselves always run from the server; the copy feeds the music player,
// the track lists and, in a browser, the offline service worker.
import { getApiBase, getGamesOrigin } from '../base';
import { isDesktopHost } from '../desktop';
import { contentTypeFor } from './content-types';
import { idbDelete, idbDeletePrefix, idbGetFile, idbListKeys, idbPutFiles } from './files-idb';
import { forgetInstall, getInstalled } from './registry';
import { sweepGameKeys } from './storage-sweep';
import type { EntrySink } from './bundle-zip';
import type { MusicTrack } from './types';

export const GAME_CACHE_PREFIX = 'tapquarry-game-';
export const MUSIC_PACK_ID = 'music-pack';

export const gameCacheName = (id: string) => `${GAME_CACHE_PREFIX}${id}`;

/** Ids become cache names, storage keys and URL path segments, so only plain names are taken. */
export function isValidGameId(id: unknown): id is string {
  return typeof id === 'string' && /^[A-Za-z0-9][A-Za-z0-9_-]{0,63}$/.test(id);
}

const encodePath = (path: string) => path.split('/').map(encodeURIComponent).join('/');
const gameFileKey = (id: string, path: string) => `/game-files/${id}/${encodePath(path)}`;
const idbKey = (id: string, path: string) => `${id}/${path}`;

/**
 * Cache Storage takes only http(s) request keys, so the desktop host's private scheme uses the
 * IndexedDB form even though `caches` exists there.
 */
export function hasCacheStorage(): boolean {
  return typeof caches !== 'undefined' && /^https?:$/.test(location.protocol);
}

/** True where the offline service worker is (or will be) there to answer "/game-files/…". */
export function canServiceWorkerServeGameFiles(): boolean {
  if (typeof navigator === 'undefined' || !('serviceWorker' in navigator) || isDesktopHost()) return false;
  return location.protocol === 'https:' || location.hostname === 'localhost' || location.hostname === '127.0.0.1';
}

/** Object URLs made from IndexedDB bytes, per key, for the life of the page. */
const objectUrls = new Map<string, string>();

function objectUrlFor(key: string, blob: Blob): string {
  let url = objectUrls.get(key);
  if (!url) {
    url = URL.createObjectURL(blob);
    objectUrls.set(key, url);
  }
  return url;
}

/**
 * Stores the files, all handed to the store at once rather than each waiting for the one before; files
 * of an earlier version that are not overwritten stay. In IndexedDB either every file is stored or none.
 */
export async function storeGameFiles(id: string, files: Map<string, Uint8Array>): Promise<void> {
  if (hasCacheStorage()) {
    const cache = await caches.open(gameCacheName(id));
    await Promise.all([...files].map(([path, bytes]) => cache.put(gameFileKey(id, path), responseOf(path, bytes))));
    return;
  }
  if (files.size === 0) return;
  await idbPutFiles([...files].map(([path, bytes]) => [idbKey(id, path), bytes] as [string, Uint8Array]));
}

/**
 * Stores an installation's files. A file the bundle reader is checking before the bundle is whole is
 * written as its bytes come, while the rest downloads, but only for a game with nothing stored yet: a
 * refused bundle then leaves nothing behind, as before, and an update never mixes two versions.
 */
export interface GameFileWriter {
  /** Where an early file's bytes go, or undefined when it is stored only at the end. */
  early(path: string): EntrySink | undefined;
  /** Stores the bundle's files (an early file ended with the same array is not written twice) and drops early files it lacks. */
  finish(files: Map<string, Uint8Array>): Promise<void>;
  /** Removes what was stored early. */
  abandon(): Promise<void>;
}

export async function openGameFileWriter(id: string): Promise<GameFileWriter> {
  const cache = hasCacheStorage();
  const fresh = cache ? !(await caches.has(gameCacheName(id))) : (await idbListKeys(`${id}/`)).length === 0;
  const stored = new Map<string, Uint8Array>();
  const writes: Promise<unknown>[] = [];
  const open = new Set<EntrySink>();
  let opened: Promise<Cache> | undefined;
  const openCache = () => (opened ??= caches.open(gameCacheName(id)));
  const track = (write: Promise<unknown>) => {
    write.catch(() => {}); // reported by finish
    writes.push(write);
  };

  /** Cache Storage takes the body as a stream: the file is written while it downloads and kept only if it ends. */
  function cacheSink(path: string): EntrySink {
    let body!: ReadableStreamDefaultController<Uint8Array>;
    let aborted = false;
    const stream = new ReadableStream<Uint8Array>({ start: (controller) => void (body = controller) });
    track(openCache().then((c) => c.put(gameFileKey(id, path), responseOf(path, stream)).catch((err) => {
      if (!aborted) throw err;
    })));
    const sink: EntrySink = {
      write: (bytes) => body.enqueue(bytes),
      end(data) {
        open.delete(sink);
        stored.set(path, data);
        body.close();
      },
      abort() {
        open.delete(sink);
        aborted = true;
        body.error(new Error('file not taken'));
      },
    };
    open.add(sink);
    return sink;
  }

  function idbSink(path: string): EntrySink {
    return {
      write() {},
      end(data) {
        stored.set(path, data);
        track(idbPutFiles([[idbKey(id, path), data]]));
      },
      abort() {},
    };
  }

  return {
    early: (path) => (fresh ? (cache ? cacheSink(path) : idbSink(path)) : undefined),
    async finish(files) {
      await Promise.all(writes);
      await storeGameFiles(id, new Map([...files].filter(([path, bytes]) => stored.get(path) !== bytes)));
      const extra = [...stored.keys()].filter((path) => !files.has(path));
      if (extra.length === 0) return;
      if (cache) {
        const c = await openCache();
        await Promise.all(extra.map((path) => c.delete(gameFileKey(id, path))));
      } else {
        await Promise.all(extra.map((path) => idbDelete(idbKey(id, path))));
      }
    },
    async abandon() {
      if (!fresh) return;
      for (const sink of [...open]) sink.abort();
      await Promise.allSettled(writes);
      if (cache) await caches.delete(gameCacheName(id));
      else await idbDeletePrefix(`${id}/`);
    },
  };
}

const responseOf = (path: string, body: Uint8Array | ReadableStream<Uint8Array>) =>
  new Response(body as BodyInit, { headers: { 'Content-Type': contentTypeFor(path) } });

/** Relative paths stored for the game. */
export async function listGameFiles(id: string): Promise<string[]> {
  if (hasCacheStorage()) {
    if (!(await caches.has(gameCacheName(id)))) return [];
    const prefix = `/game-files/${id}/`;
    const requests = await (await caches.open(gameCacheName(id))).keys();
    return requests
      .map((request) => new URL(request.url).pathname)
      .filter((path) => path.startsWith(prefix))
      .map((path) => decodeURIComponent(path.slice(prefix.length)));
  }
  return (await idbListKeys(`${id}/`)).map((key) => key.slice(id.length + 1));
}

const AUDIO_FILE = /\.(mp3|ogg|m4a|wav)$/i;
const firstNumber = (name: string) => Number(/\d+/.exec(name)?.[0] ?? 0);

/** Stored audio files, in the order of the first number in each name. */
export async function listAudioFiles(id: string): Promise<string[]> {
  const audio = (await listGameFiles(id)).filter((path) => AUDIO_FILE.test(path));
  return audio.sort((a, b) => firstNumber(a) - firstNumber(b));
}

/** A stored file's bytes from whichever form holds it, or null. */
export async function readGameFile(id: string, path: string): Promise<Uint8Array | null> {
  if (hasCacheStorage()) {
    const hit = await caches.match(gameFileKey(id, path), { cacheName: gameCacheName(id) });
    return hit ? new Uint8Array(await hit.arrayBuffer()) : null;
  }
  return idbGetFile(idbKey(id, path));
}

function tracksOf(manifest: unknown): MusicTrack[] | null {
  const tracks = (manifest as { tracks?: unknown } | null)?.tracks;
  return Array.isArray(tracks) ? (tracks as MusicTrack[]) : null;
}

/** The `tracks` of a pack's stored manifest.json, or null. */
export async function readTrackTitles(id: string): Promise<MusicTrack[] | null> {
  try {
    if (canServiceWorkerServeGameFiles()) {
      const res = await fetch(`/game-files/${id}/manifest.json`, { cache: 'no-store' });
      return res.ok ? tracksOf(await res.json()) : null;
    }
    // Inside the desktop host the copy lives in IndexedDB: read it there as well.
    const bytes = await readGameFile(id, 'manifest.json');
    return bytes ? tracksOf(JSON.parse(new TextDecoder().decode(bytes))) : null;
  } catch (err) {
    console.warn('[GameLibrary] readTrackTitles failed:', err);
    return null;
  }
}

const gameFilesBase = () => getApiBase().replace(/\/api$/, '');

/** A playable address for a stored file of a pack: the first rule that yields one. */
export async function resolveGameFileUrl(packId: string, file: string): Promise<string> {
  const path = gameFileKey(packId, file);
  if (canServiceWorkerServeGameFiles()) return path;
  if (hasCacheStorage()) {
    try {
      const hit = await caches.match(path, { cacheName: gameCacheName(packId) });
      if (hit) return URL.createObjectURL(await hit.blob());
    } catch {
      // fall through to the server
    }
  }
  try {
    const url = `${gameFilesBase()}${path}`;
    const res = await fetch(url, { method: 'HEAD' });
    if (res.ok && (res.headers.get('content-type') ?? '').startsWith('audio/')) return url;
  } catch {
    // fall through to the local copy
  }
  const key = idbKey(packId, file);
  const bytes = await idbGetFile(key);
  if (!bytes) throw new Error(`IDB: key not found: ${key}`);
  const type = file.endsWith('.mp3') ? 'audio/mpeg' : 'audio/ogg';
  return objectUrlFor(key, new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));
}

export const resolveMusicTrackUrl = (file: string) => resolveGameFileUrl(MUSIC_PACK_ID, file);

/** Where an installed game starts: always the server's copy on the games' origin, with a query that defeats caches. */
export function getEntryUrl(id: string, now = Date.now()): string | null {
  if (!isValidGameId(id) || !getInstalled(id)) return null;
  return `${getGamesOrigin()}/games/${id}/index.html?v=${now}`;
}

/** Removes the files, the game's own local-storage keys and the record. A failed file removal throws and keeps the record. */
export async function deleteGameData(id: string): Promise<void> {
  if (hasCacheStorage()) {
    await caches.delete(gameCacheName(id));
  } else {
    const prefix = `${id}/`;
    await idbDeletePrefix(prefix);
    for (const [key, url] of objectUrls) {
      if (!key.startsWith(prefix)) continue;
      URL.revokeObjectURL(url);
      objectUrls.delete(key);
    }
  }
  sweepGameKeys(id);
  forgetInstall(id);
}
