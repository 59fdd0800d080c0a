import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GAMES_ORIGIN } from '../base';
import { resetFilesDbForTests } from './files-idb';
import { FakeCacheStorage } from './testing/fake-cache-storage';
import { bundleReply, entryFor, noise, withDeclaredSize, withFirstEntryHidden, zipOf } from './testing/bundles';
import type { GameCatalogEntry } from './types';

vi.mock('../base', async (orig) => ({ ...(await orig<typeof import('../base')>()), trackEvent: vi.fn() }));

// A fresh module graph per test: the store reads the registry when it is created.
async function load() {
  vi.resetModules();
  const games = await import('./index');
  const { installBundle } = await import('./install-bundle');
  const { trackEvent } = await import('../base');
  return { ...games, installBundle, trackEvent: vi.mocked(trackEvent) };
}

let fakeCaches: FakeCacheStorage;
let fetchMock: ReturnType<typeof vi.fn>;

/** Answers the bundle address of each entry with its ZIP; everything else 404. */
function serveBundles(bundles: Record<string, Uint8Array>, options?: { contentLength?: boolean; chunks?: number }) {
  fetchMock.mockImplementation(async (url: string) => {
    const id = /\/bundles\/([^/.]+)\.zip/.exec(String(url))?.[1];
    if (id && bundles[id]) return bundleReply(bundles[id], options);
    return new Response('missing', { status: 404 });
  });
}

beforeEach(() => {
  localStorage.clear();
  fakeCaches = new FakeCacheStorage();
  vi.stubGlobal('caches', fakeCaches);
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('catalog', () => {
  it.each([
    ['an HTML error page', new Response('<html>', { headers: { 'Content-Type': 'text/html' } }), 'Expected JSON, got text/html'],
    ['a server error', new Response('{}', { status: 502, headers: { 'Content-Type': 'application/json' } }), 'HTTP 502'],
  ])('keeps the previous catalog after %s', async (_, reply, message) => {
    const { useGameLibraryStore } = await load();
    fetchMock.mockResolvedValueOnce(Response.json({ games: [entryFor('star-tap')] }));
    await useGameLibraryStore.getState().fetchCatalog();
    fetchMock.mockResolvedValueOnce(reply);
    await useGameLibraryStore.getState().fetchCatalog();
    const state = useGameLibraryStore.getState();
    expect(state.catalogError).toBe(message);
    expect(state.isLoadingCatalog).toBe(false);
    expect(state.catalog.map((g) => g.id)).toEqual(['star-tap']);
  });
});

describe('installation', () => {
  it('streams progress, stores typed files under /game-files/, records the game and clears the download 2 s after ready', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'Date'] });
    const { useGameLibraryStore, listInstalled, trackEvent } = await load();
    const zip = zipOf({ 'index.html': '<h1>hi</h1>', 'js/game.js': 'go()', 'art/Hero.PNG': 'png', 'notes.txt': 'x' });
    serveBundles({ 'star-tap': zip }, { chunks: 4 });
    const statuses: string[] = [];
    const progress: number[] = [];
    const unsubscribe = useGameLibraryStore.subscribe(({ download }) => {
      if (!download) return;
      statuses.push(download.status);
      progress.push(download.progress);
    });
    await useGameLibraryStore.getState().installGame(entryFor('star-tap'));
    unsubscribe();

    expect(statuses[0]).toBe('downloading');
    expect(statuses.at(-2)).toBe('unpacking');
    expect(statuses.at(-1)).toBe('ready');
    expect(progress.filter((p, i) => statuses[i] === 'downloading' && p > 0 && p < 1).length).toBeGreaterThanOrEqual(2);

    const cache = fakeCaches.caches.get('tapquarry-game-star-tap')!;
    const typeOf = async (path: string) => (await cache.match(`/game-files/star-tap/${path}`))?.headers.get('content-type');
    expect(await typeOf('index.html')).toBe('text/html');
    expect(await typeOf('js/game.js')).toBe('application/javascript');
    expect(await typeOf('art/Hero.PNG')).toBe('image/png');
    expect(await typeOf('notes.txt')).toBe('application/octet-stream');
    expect(await (await cache.match('/game-files/star-tap/js/game.js'))!.text()).toBe('go()');

    expect(listInstalled()).toEqual([expect.objectContaining({ cachedVersion: '1.0.0', lastPlayedAt: null })]);
    expect(useGameLibraryStore.getState().installed).toHaveLength(1);
    expect(trackEvent).toHaveBeenCalledWith('game_bundle_downloaded', { game_id: 'star-tap', game_version: '1.0.0' });

    vi.advanceTimersByTime(1999);
    expect(useGameLibraryStore.getState().download?.status).toBe('ready');
    vi.advanceTimersByTime(1);
    expect(useGameLibraryStore.getState().download).toBeNull();
  });

  it.each([
    ['bundleSize as the total when there is no content-length', 2],
    ['ratio 0 throughout when neither is known', 0],
  ])('uses %s', async (_, sizeFactor) => {
    const { useGameLibraryStore } = await load();
    const zip = zipOf({ 'index.html': 'x'.repeat(4000) });
    serveBundles({ g: zip }, { contentLength: false, chunks: 4 });
    const ratios: number[] = [];
    const unsubscribe = useGameLibraryStore.subscribe(({ download }) => {
      if (download?.status === 'downloading' || download?.status === 'unpacking') ratios.push(download.progress);
    });
    const bundleSize = zip.length * sizeFactor;
    await useGameLibraryStore.getState().installGame(entryFor('g', { bundleSize }));
    unsubscribe();
    const expected = bundleSize ? [0.125, 0.25, 0.375, 0.5] : [0, 0, 0, 0];
    expect(ratios.slice(1)).toEqual(expected.map((r) => expect.closeTo(r, 1)));
    expect(useGameLibraryStore.getState().download?.status).toBe('ready');
  });

  it('reports progress by steps of the whole rather than per network chunk, and always its end', async () => {
    const { installBundle } = await load();
    const { PROGRESS_STEP } = await import('./install-bundle');
    const zip = zipOf({ 'index.html': 'x'.repeat(20000) });
    serveBundles({ g: zip }, { chunks: 400 });
    const ratios: number[] = [];
    await installBundle(entryFor('g'), ({ ratio }) => ratios.push(ratio));
    expect(ratios.length).toBeGreaterThan(0.5 / PROGRESS_STEP);
    expect(ratios.length).toBeLessThanOrEqual(1 / PROGRESS_STEP + 2);
    expect(ratios.every((r, i) => i === 0 || r > ratios[i - 1])).toBe(true);
    expect(ratios.at(-1)).toBe(1);
  });

  it('refuses a second installation only while the first is downloading', async () => {
    const { useGameLibraryStore } = await load();
    serveBundles({ a: zipOf({ 'index.html': 'a' }), b: zipOf({ 'index.html': 'b' }) });
    const first = useGameLibraryStore.getState().installGame(entryFor('a'));
    await useGameLibraryStore.getState().installGame(entryFor('b'));
    await first;
    expect(console.warn).toHaveBeenCalledWith('[GameLibrary] Download already in progress');
    expect(useGameLibraryStore.getState().installed.map((r) => r.manifest.id)).toEqual(['a']);
  });

  it('keeps the slot for the install running until it ends, unpacking included: a second one is refused and told', async () => {
    const { useGameLibraryStore } = await load();
    const { useToastStore } = await import('../base');
    serveBundles({ a: zipOf({ 'index.html': 'a' }), b: zipOf({ 'index.html': 'b' }) });
    let second: Promise<void> | null = null;
    const unsubscribe = useGameLibraryStore.subscribe(({ download }) => {
      if (download?.gameId === 'a' && download.status === 'unpacking' && !second) second = useGameLibraryStore.getState().installGame(entryFor('b'));
    });
    await useGameLibraryStore.getState().installGame(entryFor('a'));
    await second;
    unsubscribe();
    expect(second).not.toBeNull();
    expect(useGameLibraryStore.getState().installed.map((r) => r.manifest.id)).toEqual(['a']);
    expect(useGameLibraryStore.getState().download).toMatchObject({ gameId: 'a', status: 'ready' });
    expect(useToastStore.getState().toasts.at(-1)?.message).toContain('Another download is running');
  });

  it('reports a registry that cannot be written as a failed install, not as ready', async () => {
    const { useGameLibraryStore, LS_INSTALLED_GAMES } = await load();
    serveBundles({ g: zipOf({ 'index.html': 'q' }) });
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === LS_INSTALLED_GAMES) throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    await useGameLibraryStore.getState().installGame(entryFor('g'));
    expect(useGameLibraryStore.getState().download).toMatchObject({ gameId: 'g', status: 'error', error: 'Could not record the game: storage is full or refused' });
    expect(useGameLibraryStore.getState().installed).toEqual([]);
  });

  it('reinstalling a newer version keeps files only the older bundle had, resets lastPlayedAt and clears the update', async () => {
    const { useGameLibraryStore, listGameFiles, hasUpdate, markPlayed, listInstalled } = await load();
    serveBundles({ g: zipOf({ 'index.html': 'v1', 'old.js': 'old' }) });
    await useGameLibraryStore.getState().installGame(entryFor('g'));
    markPlayed('g');
    const v2 = entryFor('g', { version: '2.0.0' });
    expect(hasUpdate(v2)).toBe(true);

    serveBundles({ g: zipOf({ 'index.html': 'v2', 'new.js': 'new' }) });
    await useGameLibraryStore.getState().installGame(v2);
    expect((await listGameFiles('g')).sort()).toEqual(['index.html', 'new.js', 'old.js']);
    expect(listInstalled()[0]).toMatchObject({ cachedVersion: '2.0.0', lastPlayedAt: null });
    expect(hasUpdate(v2)).toBe(false);
  });

  // Files arrive and are stored while the bundle downloads; both forms of the store are checked.
  const inStore = async (store: 'Cache Storage' | 'IndexedDB') => {
    if (store === 'IndexedDB') {
      vi.stubGlobal('caches', undefined);
      indexedDB.deleteDatabase('tapquarry-files');
      resetFilesDbForTests();
    }
    return load();
  };

  it.each(['Cache Storage', 'IndexedDB'] as const)('%s: a refused update leaves the installed version whole, though its files came in one by one', async (store) => {
    const { useGameLibraryStore, listInstalled } = await inStore(store);
    const { readGameFile } = await import('./file-store');
    serveBundles({ g: zipOf({ 'index.html': 'v1', 'a.js': 'a1' }) });
    await useGameLibraryStore.getState().installGame(entryFor('g'));
    // each file is sound on its own; only the directory at the end gives the lie away
    serveBundles({ g: withDeclaredSize(zipOf({ 'index.html': 'v2', 'a.js': 'a2' }), 1) }, { chunks: 8 });
    await useGameLibraryStore.getState().installGame(entryFor('g', { version: '2.0.0' }));
    expect(useGameLibraryStore.getState().download?.error).toMatch(/^Bundle refused: /);
    const text = async (path: string) => new TextDecoder().decode((await readGameFile('g', path))!);
    expect([await text('index.html'), await text('a.js')]).toEqual(['v1', 'a1']);
    expect(listInstalled()[0].cachedVersion).toBe('1.0.0');
  });

  it.each(['Cache Storage', 'IndexedDB'] as const)('%s: keeps only the files the archive declares, never data hidden outside its directory', async (store) => {
    const { installBundle, listGameFiles } = await inStore(store);
    serveBundles({ g: withFirstEntryHidden(zipOf({ 'hidden.js': 'evil()', 'index.html': 'i' })) }, { chunks: 8 });
    await installBundle(entryFor('g'));
    expect(await listGameFiles('g')).toEqual(['index.html']);
  });

  it.each(['Cache Storage', 'IndexedDB'] as const)('%s: installs a bundle whose first header misstates a checksum the directory has right', async (store) => {
    const { installBundle } = await inStore(store);
    const { readGameFile } = await import('./file-store');
    const zip = zipOf({ 'index.html': 'page', 'a.js': 'a' });
    new DataView(zip.buffer).setUint32(14, 0x12345678, true); // the first local header's CRC-32, which the directory does not share
    serveBundles({ g: zip }, { chunks: 8 });
    await installBundle(entryFor('g'));
    expect(new TextDecoder().decode((await readGameFile('g', 'index.html'))!)).toBe('page');
  });

  it.each(['Cache Storage', 'IndexedDB'] as const)('%s: a refused first install leaves no file behind', async (store) => {
    const { useGameLibraryStore, listGameFiles } = await inStore(store);
    serveBundles({ g: withDeclaredSize(zipOf({ 'index.html': 'v2', 'a.js': 'a2' }), 1) }, { chunks: 8 });
    await useGameLibraryStore.getState().installGame(entryFor('g'));
    expect(useGameLibraryStore.getState().download?.error).toMatch(/^Bundle refused: /);
    expect(await listGameFiles('g')).toEqual([]);
  });

  it.each([
    ['an HTTP error', () => new Response('no', { status: 503 }), 'Failed to download Game: HTTP 503'],
    ['a body that cannot stream', () => new Response(null), 'ReadableStream not supported'],
  ])('reports %s on the card', async (_, reply, message) => {
    const { useGameLibraryStore } = await load();
    fetchMock.mockImplementation(async () => reply());
    await useGameLibraryStore.getState().installGame(entryFor('g', { name: 'Game' }));
    expect(useGameLibraryStore.getState().download).toEqual({ gameId: 'g', status: 'error', progress: 0, error: message });
  });
});

describe('bundle refusals', () => {
  const bomb = () => zipOf({ 'index.html': 'ok', 'level.bin': new Uint8Array(2 * 1024 * 1024) }, 9);
  const manyEntries = () => zipOf(Object.fromEntries(Array.from({ length: 4097 }, (_, i) => [`f${i}.js`, ''])));
  const cases: Array<[string, () => Uint8Array, RegExp]> = [
    ['a parent segment (zip-slip)', () => zipOf({ 'index.html': 'ok', '../../evil.js': 'x' }), /"\.\.\/\.\.\/evil\.js" has "\.\."/],
    ['a nested parent segment', () => zipOf({ 'a/../../evil.js': 'x' }), /has "\.\."/],
    ['an absolute path', () => zipOf({ '/etc/evil.js': 'x' }), /has an absolute path/],
    ['a backslash', () => zipOf({ 'a\\evil.js': 'x' }), /has a backslash/],
    ['a drive letter', () => zipOf({ 'C:evil.js': 'x' }), /has a drive letter/],
    ['too many entries', manyEntries, /more than 4096 entries/],
    ['an unpacked total over the cap', () => withDeclaredSize(zipOf({ 'a.js': 'x' }), 65 * 1024 * 1024), /over 64 MiB/],
    ['a compression bomb', bomb, /expands more than 100×/],
    ['sizes that lie', () => withDeclaredSize(zipOf({ 'index.html': 'abc' }), 2), /does not match its declared size/],
    ['a deflated 132 KB entry declared as 1,000 bytes', () => withDeclaredSize(zipOf({ 'index.html': noise(132 * 1024) }, 9), 1000),
      /"index\.html" inflates past its declared size/],
    ['a 6 MiB single-block bomb declared as 1 KB', () => withDeclaredSize(zipOf({ 'index.html': new Uint8Array(6 * 1024 * 1024) }, 9), 1024),
      /inflates past its declared size/],
    ['a stored entry whose two declared sizes both lie', () => withDeclaredSize(zipOf({ 'index.html': 'ok', 'b.js': 'x' }), 60, 60),
      /runs past its place in the archive/],
    ['altered bytes under a CRC-32 that no longer fits', () => {
      const zip = zipOf({ 'index.html': '<title>fine</title>' });
      zip[Buffer.from(zip).indexOf('fine')] = 0x46; // "fine" becomes "Fine"
      return zip;
    }, /"index\.html" fails its CRC-32 check/],
    ['an empty archive', () => zipOf({}), /the archive is empty/],
    ['an archive without the game\'s page', () => zipOf({ 'game.js': 'x' }), /the archive has no "index\.html"/],
    ['bytes that are no ZIP at all', () => noise(500), /^Bundle refused: invalid zip data/],
  ];

  it.each(cases)('refuses %s, stores nothing and records nothing', async (_, makeZip, message) => {
    const { useGameLibraryStore, listInstalled } = await load();
    serveBundles({ bad: makeZip() });
    await useGameLibraryStore.getState().installGame(entryFor('bad'));
    const download = useGameLibraryStore.getState().download;
    expect(download?.status).toBe('error');
    expect(download?.error).toMatch(/^Bundle refused: /);
    expect(download?.error).toMatch(message);
    expect(fakeCaches.caches.size).toBe(0);
    expect(listInstalled()).toEqual([]);
  });

  it('refuses an id that is not a plain name before downloading', async () => {
    const { useGameLibraryStore } = await load();
    await useGameLibraryStore.getState().installGame(entryFor('../api'));
    expect(useGameLibraryStore.getState().download?.error).toMatch(/invalid game id/);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('removal', () => {
  it('deletes the cache, the record and every key naming the game except protected ones', async () => {
    const { useGameLibraryStore, LS_INSTALLED_GAMES } = await load();
    serveBundles({ 'trivia-run': zipOf({ 'index.html': 'q' }), other: zipOf({ 'index.html': 'o' }) });
    await useGameLibraryStore.getState().installGame(entryFor('trivia-run'));
    await useGameLibraryStore.getState().installGame(entryFor('other'));
    const keys: Array<[string, boolean]> = [
      ['trivia-run:best', false],
      ['Save_TRIVIA-RUN_slot1', false],
      ['progress.trivia-run', false],
      ['tapquarry-trivia-run-settings', true],
      ['mining-app-trivia-run', true],
      ['tq:trivia-run', true],
      ['fortune_trivia-run', true],
      ['ph_trivia-run', true],
      ['_gcl_trivia-run', true],
      ['analytics_x', true],
      ['musicEnabled', true],
      ['trivia', true],
      ['other-save', true],
    ];
    for (const [key] of keys) localStorage.setItem(key, '1');

    await useGameLibraryStore.getState().removeGame('trivia-run');

    for (const [key, kept] of keys) expect([key, localStorage.getItem(key) !== null]).toEqual([key, kept]);
    expect(await fakeCaches.has('tapquarry-game-trivia-run')).toBe(false);
    expect(await fakeCaches.has('tapquarry-game-other')).toBe(true);
    expect(Object.keys(JSON.parse(localStorage.getItem(LS_INSTALLED_GAMES)!))).toEqual(['other']);
    expect(useGameLibraryStore.getState().installed.map((r) => r.manifest.id)).toEqual(['other']);
  });

  it('refuses to remove a game while its update downloads, which would bring it back without its saves', async () => {
    const { useGameLibraryStore, listInstalled } = await load();
    serveBundles({ g: zipOf({ 'index.html': 'q' }) });
    await useGameLibraryStore.getState().installGame(entryFor('g', { version: '1.0.0' }));
    localStorage.setItem('g:best', '40');
    const update = useGameLibraryStore.getState().installGame(entryFor('g', { version: '2.0.0' }));
    await useGameLibraryStore.getState().removeGame('g');
    await update;
    expect(console.warn).toHaveBeenCalledWith('[GameLibrary] Remove refused: download in progress', 'g');
    expect(localStorage.getItem('g:best')).toBe('40');
    expect(listInstalled().map((r) => r.cachedVersion)).toEqual(['2.0.0']);
  });

  it('keeps the record when the files cannot be deleted', async () => {
    const { useGameLibraryStore } = await load();
    serveBundles({ g: zipOf({ 'index.html': 'q' }) });
    await useGameLibraryStore.getState().installGame(entryFor('g'));
    vi.spyOn(fakeCaches, 'delete').mockRejectedValue(new Error('quota'));
    await useGameLibraryStore.getState().removeGame('g');
    expect(console.error).toHaveBeenCalledWith('[GameLibrary] Remove failed:', expect.any(Error));
    expect(useGameLibraryStore.getState().installed).toHaveLength(1);
  });
});

describe('launch', () => {
  it('starts an installed game from the server with a fresh query, marks it played and records the event', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: 1_700_000_000_000 });
    const { useGameLibraryStore, listInstalled, trackEvent } = await load();
    serveBundles({ g: zipOf({ 'index.html': 'q' }) });
    const entry = entryFor('g');
    await useGameLibraryStore.getState().installGame(entry);
    await useGameLibraryStore.getState().launchGame(entry);
    // jsdom is a browser deployment: the hub is the server's page, so games come from their own origin.
    expect(useGameLibraryStore.getState().activeGame).toEqual({
      manifest: entry,
      entryUrl: `${GAMES_ORIGIN}/games/g/index.html?v=1700000000000`,
    });
    expect(listInstalled()[0].lastPlayedAt).toBe(1_700_000_000_000);
    expect(trackEvent).toHaveBeenCalledWith('game_opened', { game_id: 'g', game_version: '1.0.0' });
    useGameLibraryStore.getState().closeGame();
    expect(useGameLibraryStore.getState().activeGame).toBeNull();
  });

  it('starts once however often Play is pressed while the service worker is awaited', async () => {
    const { useGameLibraryStore, trackEvent } = await load();
    serveBundles({ g: zipOf({ 'index.html': 'q' }) });
    const entry = entryFor('g');
    await useGameLibraryStore.getState().installGame(entry);
    trackEvent.mockClear();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    vi.stubGlobal('navigator', { ...navigator, serviceWorker: { ready: new Promise(() => {}) } });
    const first = useGameLibraryStore.getState().launchGame(entry);
    await useGameLibraryStore.getState().launchGame(entry);
    expect(useGameLibraryStore.getState().launching).toBe('g');
    await vi.advanceTimersByTimeAsync(3000);
    await first;
    expect(useGameLibraryStore.getState().launching).toBeNull();
    expect(trackEvent.mock.calls.filter(([name]) => name === 'game_opened')).toHaveLength(1);
  });

  it('reports "Not installed" on the card when the record was deleted by hand', async () => {
    const { useGameLibraryStore, LS_INSTALLED_GAMES } = await load();
    serveBundles({ g: zipOf({ 'index.html': 'q' }) });
    await useGameLibraryStore.getState().installGame(entryFor('g'));
    localStorage.setItem(LS_INSTALLED_GAMES, '{}');
    await useGameLibraryStore.getState().launchGame(entryFor('g'));
    expect(useGameLibraryStore.getState().activeGame).toBeNull();
    expect(useGameLibraryStore.getState().download).toEqual({
      gameId: 'g',
      status: 'error',
      progress: 0,
      error: 'Not installed — reinstall and try again',
    });
  });
});

describe('IndexedDB fallback (no Cache Storage)', () => {
  beforeEach(() => {
    vi.stubGlobal('caches', undefined);
    indexedDB.deleteDatabase('tapquarry-files');
    resetFilesDbForTests();
  });

  it('stores, lists, resolves and removes a pack through IndexedDB', async () => {
    const { useGameLibraryStore, listAudioFiles, readTrackTitles, resolveMusicTrackUrl, hasCacheStorage } = await load();
    const { resetFilesDbForTests: reset } = await import('./files-idb');
    reset();
    expect(hasCacheStorage()).toBe(false);
    const manifest = JSON.stringify({ tracks: [{ filename: 'track-2.mp3', title: 'Two' }] });
    serveBundles({
      'music-pack': zipOf({ 'manifest.json': manifest, 'track-10.mp3': 'ten', 'track-2.mp3': 'two', 'intro.OGG': 'i', 'cover.png': 'c' }),
    });
    await useGameLibraryStore.getState().installGame(entryFor('music-pack'));

    expect(await listAudioFiles('music-pack')).toEqual(['intro.OGG', 'track-2.mp3', 'track-10.mp3']);
    expect(await readTrackTitles('music-pack')).toEqual([{ filename: 'track-2.mp3', title: 'Two' }]);

    const created = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:track-2');
    const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    fetchMock.mockRejectedValue(new TypeError('offline')); // the HEAD probe fails: the local copy answers
    expect(await resolveMusicTrackUrl('track-2.mp3')).toBe('blob:track-2');
    expect(await resolveMusicTrackUrl('track-2.mp3')).toBe('blob:track-2');
    expect(created).toHaveBeenCalledTimes(1);
    expect((created.mock.calls[0][0] as Blob).type).toBe('audio/mpeg');
    await expect(resolveMusicTrackUrl('missing.mp3')).rejects.toThrow('IDB: key not found: music-pack/missing.mp3');

    await useGameLibraryStore.getState().removeGame('music-pack');
    expect(revoked).toHaveBeenCalledWith('blob:track-2');
    expect(await listAudioFiles('music-pack')).toEqual([]);
  });

  it('stores a bundle all at once: a file that cannot be stored leaves none of them', async () => {
    const { installBundle, listGameFiles } = await load();
    const { resetFilesDbForTests: reset } = await import('./files-idb');
    reset();
    serveBundles({ g: zipOf({ 'index.html': 'a', 'b.txt': 'b', 'c.txt': 'c' }) });
    const put = IDBObjectStore.prototype.put;
    let calls = 0;
    const spy = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      calls += 1;
      if (calls === 2) throw new DOMException('quota', 'QuotaExceededError');
      return put.apply(this, args);
    });
    await expect(installBundle(entryFor('g'))).rejects.toThrow('quota');
    spy.mockRestore();
    expect(await listGameFiles('g')).toEqual([]);

    await installBundle(entryFor('g'));
    expect((await listGameFiles('g')).sort()).toEqual(['b.txt', 'c.txt', 'index.html']);
  });

  it('prefers the server stream when it answers audio', async () => {
    const { resolveGameFileUrl } = await load();
    fetchMock.mockResolvedValue(new Response(null, { headers: { 'Content-Type': 'audio/mpeg' } }));
    expect(await resolveGameFileUrl('music-pack', 'track-1.mp3')).toBe('http://127.0.0.1:8787/game-files/music-pack/track-1.mp3');
    expect(fetchMock).toHaveBeenCalledWith('http://127.0.0.1:8787/game-files/music-pack/track-1.mp3', { method: 'HEAD' });
  });
});

describe('content types', () => {
  it.each([
    ['index.HTML', 'text/html'],
    ['a.htm', 'text/html'],
    ['m.mjs', 'application/javascript'],
    ['s.css', 'text/css'],
    ['d.json', 'application/json'],
    ['p.jpeg', 'image/jpeg'],
    ['i.svg', 'image/svg+xml'],
    ['f.woff2', 'font/woff2'],
    ['t.ogg', 'audio/ogg'],
    ['v.webm', 'video/webm'],
    ['c.wasm', 'application/wasm'],
    ['archive.tar.gz', 'application/octet-stream'],
    ['README', 'application/octet-stream'],
  ])('%s is %s', async (path, type) => {
    const { contentTypeFor } = await load();
    expect(contentTypeFor(path)).toBe(type);
  });
});

export type { GameCatalogEntry };
