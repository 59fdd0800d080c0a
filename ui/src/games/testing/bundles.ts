// Small bundles and bundle replies for tests.
import { strToU8, zipSync, type Zippable } from 'fflate';
import type { GameCatalogEntry } from '../types';

export function entryFor(id: string, overrides: Partial<GameCatalogEntry> = {}): GameCatalogEntry {
  return {
    id,
    name: id,
    version: '1.0.0',
    bundleUrl: `/bundles/${id}.zip`,
    bundleSize: 0,
    categories: ['arcade'],
    author: 'Tapquarry',
    ...overrides,
  };
}

/** A stored (level 0) ZIP of text files, by path. */
export function zipOf(files: Record<string, string | Uint8Array>, level: 0 | 9 = 0): Uint8Array {
  const zippable: Zippable = {};
  for (const [path, data] of Object.entries(files)) zippable[path] = [typeof data === 'string' ? strToU8(data) : data, { level }];
  return zipSync(zippable);
}

/**
 * Sets the size the central directory declares for every entry (a lying archive); with `packedSize`,
 * the size of its data in the archive too.
 */
export function withDeclaredSize(zip: Uint8Array, size: number, packedSize?: number): Uint8Array {
  const out = zip.slice();
  const view = new DataView(out.buffer);
  for (let at = 0; at + 46 <= out.length; at += 1) {
    if (view.getUint32(at, true) !== 0x02014b50) continue;
    view.setUint32(at + 24, size, true);
    if (packedSize !== undefined) view.setUint32(at + 20, packedSize, true);
  }
  return out;
}

/** The archive with its first entry left out of the central directory: data only a reader of local headers finds. */
export function withFirstEntryHidden(zip: Uint8Array): Uint8Array {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  const end = zip.length - 22; // no archive comment
  const directoryAt = view.getUint32(end + 16, true);
  const first = 46 + view.getUint16(directoryAt + 28, true) + view.getUint16(directoryAt + 30, true) + view.getUint16(directoryAt + 32, true);
  const out = new Uint8Array(zip.length - first);
  out.set(zip.subarray(0, directoryAt));
  out.set(zip.subarray(directoryAt + first), directoryAt);
  const outView = new DataView(out.buffer);
  const outEnd = out.length - 22;
  outView.setUint16(outEnd + 8, outView.getUint16(outEnd + 8, true) - 1, true);
  outView.setUint16(outEnd + 10, outView.getUint16(outEnd + 10, true) - 1, true);
  outView.setUint32(outEnd + 12, outView.getUint32(outEnd + 12, true) - first, true);
  return out;
}

/** Bytes no compressor can shrink, the same for the same seed. */
export function noise(length: number, seed = 1): Uint8Array {
  const out = new Uint8Array(length);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < length; i += 1) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    out[i] = x & 0xff;
  }
  return out;
}

/** A streamed 200 reply in chunks, with or without a content-length. */
export function bundleReply(bytes: Uint8Array, { chunks = 4, contentLength = true } = {}): Response {
  const size = Math.ceil(bytes.length / chunks);
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (let at = 0; at < bytes.length; at += size) controller.enqueue(bytes.slice(at, at + size));
      controller.close();
    },
  });
  const headers: Record<string, string> = { 'Content-Type': 'application/zip' };
  if (contentLength) headers['Content-Length'] = String(bytes.length);
  return new Response(body, { status: 200, headers });
}
