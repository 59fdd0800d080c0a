// Runs in Chromium on devnet's origin: the real installation into either store next to its floor,
// and a game's start.
import { loadBundleReader, type BundleStream } from '../../../ui/src/games/bundle-zip';
import { deleteGameData, hasCacheStorage, storeGameFiles } from '../../../ui/src/games/file-store';
import { installBundle } from '../../../ui/src/games/install-bundle';
import type { GameCatalogEntry } from '../../../ui/src/games/types';

type Store = 'cache' | 'idb';

/** Every chunk of the download, in order, to `take` (made once the reply's length is known). */
async function download(url: string, taker: (length: number) => (chunk: Uint8Array) => unknown): Promise<void> {
  const res = await fetch(url);
  const take = taker(Number(res.headers.get('content-length')));
  const reader = res.body!.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    await take(value);
  }
}

async function readAll(url: string): Promise<Uint8Array> {
  const chunks: Uint8Array[] = [];
  await download(url, () => (chunk) => chunks.push(chunk));
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  chunks.reduce((at, c) => (out.set(c, at), at + c.length), 0);
  return out;
}

// The desktop host's private scheme has no Cache Storage: hiding it here sends the store to its
// IndexedDB form, as there.
const cachesProperty = Object.getOwnPropertyDescriptor(window, 'caches');
function useStore(store: Store): void {
  if (store === 'idb') Object.defineProperty(window, 'caches', { value: undefined, configurable: true });
  else if (cachesProperty) Object.defineProperty(window, 'caches', cachesProperty);
  if (hasCacheStorage() !== (store === 'cache')) throw new Error(`could not switch to the ${store} store`);
}

const bench = {
  /** The download read as an installation reads it, every check included, storing nothing. */
  async floor(url: string): Promise<number> {
    const start = performance.now();
    const read = await loadBundleReader();
    let stream: BundleStream | undefined;
    await download(url, (length) => {
      stream = read.stream({ sizeHint: length });
      return (chunk) => stream!.push(chunk);
    });
    await stream!.finish();
    return performance.now() - start;
  },
  /** The whole download first, then the bundle read with the same checks: fetch and read without overlap. */
  async fetchThenRead(url: string): Promise<number> {
    const start = performance.now();
    const read = await loadBundleReader();
    await read(await readAll(url));
    return performance.now() - start;
  },
  /** The installation's steps one by one on a single download: fetch, read, store in each form. */
  async steps(url: string, id: string): Promise<{ fetch: number; unzip: number; cache: number; idb: number }> {
    const read = await loadBundleReader();
    const t0 = performance.now();
    const bytes = await readAll(url);
    const t1 = performance.now();
    const files = await read(bytes);
    const t2 = performance.now();
    const store = async (form: Store) => {
      useStore(form);
      await deleteGameData(id);
      const start = performance.now();
      await storeGameFiles(id, files);
      const elapsed = performance.now() - start;
      await deleteGameData(id);
      return elapsed;
    };
    const cache = await store('cache');
    const idb = await store('idb');
    useStore('cache');
    return { fetch: t1 - t0, unzip: t2 - t1, cache, idb };
  },
  /** installBundle from the first byte to the stored record, with its progress reports. */
  async install(entry: GameCatalogEntry, store: Store): Promise<number> {
    useStore(store);
    await deleteGameData(entry.id);
    const start = performance.now();
    let reports = 0;
    await installBundle(entry, () => {
      reports += 1;
    });
    const elapsed = performance.now() - start;
    if (reports === 0) throw new Error('no progress reported');
    await deleteGameData(entry.id);
    useStore('cache');
    return elapsed;
  },
  /** A frame on the game's entry page, from the games origin as in the hub, until its game:ready. */
  launch(id: string, gamesOrigin: string): Promise<number> {
    return new Promise((resolve, reject) => {
      const frame = document.createElement('iframe');
      frame.setAttribute('sandbox', 'allow-scripts allow-same-origin');
      const start = performance.now();
      const timer = setTimeout(() => reject(new Error('no game:ready in 15 s')), 15000);
      const onMessage = (event: MessageEvent) => {
        if (event.source !== frame.contentWindow || (event.data as { type?: unknown })?.type !== 'game:ready') return;
        clearTimeout(timer);
        window.removeEventListener('message', onMessage);
        const elapsed = performance.now() - start;
        frame.remove();
        resolve(elapsed);
      };
      window.addEventListener('message', onMessage);
      frame.src = `${gamesOrigin}/games/${id}/index.html?v=${Date.now()}`;
      document.body.appendChild(frame);
    });
  },
};

(window as unknown as { bench: typeof bench }).bench = bench;
