// Downloads a bundle with streamed progress, unpacking and storing its files as they arrive, then records it.
import { getServerOrigin } from '../base';
import { MAX_BUNDLE_UNPACKED_BYTES, loadBundleReader, type BundleStream } from './bundle-zip';
import { MUSIC_PACK_ID, isValidGameId, openGameFileWriter } from './file-store';
import { recordInstall } from './registry';
import type { GameCatalogEntry, InstallProgress } from './types';

/** A ZIP of stored entries is a little larger than its contents; past this it cannot be a valid bundle. */
export const MAX_BUNDLE_DOWNLOAD_BYTES = MAX_BUNDLE_UNPACKED_BYTES + 4 * 1024 * 1024;

export const bundleAddress = (entry: GameCatalogEntry) =>
  entry.bundleUrl.startsWith('http') ? entry.bundleUrl : `${getServerOrigin()}${entry.bundleUrl}`;

/** Progress is reported each time the download has moved on by this share of the whole, and at its end. */
export const PROGRESS_STEP = 0.02;

async function download(
  res: Response,
  total: number,
  into: BundleStream,
  onProgress: (p: InstallProgress) => void,
): Promise<void> {
  const reader = res.body!.getReader();
  let loaded = 0;
  // Each report re-renders whoever shows it: one per step of the whole, not one per network chunk.
  let reported = -1;
  const report = () => {
    reported = loaded;
    onProgress({ loaded, total, ratio: total > 0 ? loaded / total : 0 });
  };
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    loaded += value.length;
    if (loaded > MAX_BUNDLE_DOWNLOAD_BYTES) {
      await reader.cancel().catch(() => {});
      throw new Error('Bundle refused: download over its size cap');
    }
    if (reported < 0 || loaded - reported >= PROGRESS_STEP * total) report();
    await into.push(value);
  }
  if (reported !== loaded) report();
}

export async function installBundle(
  entry: GameCatalogEntry,
  onProgress: (p: InstallProgress) => void = () => {},
): Promise<void> {
  if (!isValidGameId(entry.id)) throw new Error(`Bundle refused: invalid game id "${String(entry.id)}"`);
  const reader = loadBundleReader();
  reader.catch(() => {}); // a failed download is the error to report, not this one
  const res = await fetch(bundleAddress(entry));
  if (!res.ok) throw new Error(`Failed to download ${entry.name}: HTTP ${res.status}`);
  if (!res.body || typeof res.body.getReader !== 'function') throw new Error('ReadableStream not supported');
  const header = res.headers.get('content-length');
  const total = header !== null && header.trim() !== '' && Number.isFinite(Number(header)) ? Number(header) : entry.bundleSize;
  // A music pack has no page; its manifest is what it cannot do without.
  const entryPage = entry.trackCount !== undefined || entry.id === MUSIC_PACK_ID ? 'manifest.json' : 'index.html';
  const [read, writer] = await Promise.all([reader, openGameFileWriter(entry.id)]);
  try {
    const stream = read.stream({ entryPage, sizeHint: total, onEntry: (path) => writer.early(path) });
    await download(res, total, stream, onProgress);
    await writer.finish(await stream.finish());
  } catch (err) {
    await writer.abandon().catch(() => {});
    throw err;
  }
  recordInstall(entry, Date.now());
}
