// Runs in Chromium on devnet's origin: the real installation next to its floor, and a game's start.
import { unzipSync } from 'fflate';
import { installBundle, joinChunks } from '../../../ui/src/games/install-bundle';
import type { GameCatalogEntry } from '../../../ui/src/games/types';

async function readAll(url: string): Promise<Uint8Array> {
  const res = await fetch(url);
  const reader = res.body!.getReader();
  const chunks: Uint8Array[] = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    length += value.length;
  }
  return joinChunks(chunks, length);
}

async function clearGameCaches(): Promise<void> {
  for (const name of await caches.keys()) if (name.startsWith('tapquarry-game-')) await caches.delete(name);
  localStorage.clear();
}

const bench = {
  /** Fetch the bytes and unzip them, storing nothing: what any installation costs at least. */
  async floor(url: string): Promise<number> {
    const start = performance.now();
    unzipSync(await readAll(url));
    return performance.now() - start;
  },
  /** installBundle from the first byte to the stored record, with its progress reports. */
  async install(entry: GameCatalogEntry): Promise<number> {
    await clearGameCaches();
    const start = performance.now();
    let reports = 0;
    await installBundle(entry, () => {
      reports += 1;
    });
    if (reports === 0) throw new Error('no progress reported');
    return performance.now() - start;
  },
  /** A frame on the game's entry page until it announces itself with game:ready. */
  launch(id: string): Promise<number> {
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
      frame.src = `/games/${id}/index.html?v=${Date.now()}`;
      document.body.appendChild(frame);
    });
  },
};

(window as unknown as { bench: typeof bench }).bench = bench;
