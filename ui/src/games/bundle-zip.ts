// Unpacks a game bundle. Bundles are untrusted: the archive's own directory is read here, every entry
// name, size and position is checked before a byte is inflated, inflation stops as soon as an entry
// gives more than it declared, and every entry's CRC-32 must match. Inflation runs in bounded slices
// that give the page back between them, so a bomb cannot freeze the interface.
import type { Inflate } from 'fflate';

/** No real bundle comes near these; an archive past them is refused. */
export const MAX_BUNDLE_ENTRIES = 4096;
export const MAX_BUNDLE_UNPACKED_BYTES = 64 * 1024 * 1024;
/** Text compresses 5–20×; a ratio past this on a sizeable entry is a decompression bomb. */
export const MAX_COMPRESSION_RATIO = 100;
const RATIO_CHECK_FROM_BYTES = 64 * 1024;
/** Compressed bytes inflated between two returns to the page (deflate gives at most ~1 MiB for them). */
const INFLATE_SLICE_BYTES = 1024;
/** Bytes checksummed between two returns to the page. */
const CRC_SLICE_BYTES = 1024 * 1024;

export type BundleFiles = Map<string, Uint8Array>;

export interface UnpackOptions {
  /** The file the bundle cannot do without (a game's "index.html", a music pack's "manifest.json"). */
  entryPage?: string;
  /** Gives the page back between inflation slices; tests may pass their own. */
  nextTask?: () => Promise<void>;
}

export interface StreamOptions extends UnpackOptions {
  /** The download's expected length, to size the buffer once. */
  sizeHint?: number;
  /** Called as each file's header has passed its checks, before the bundle is whole: where its bytes go. */
  onEntry?: (path: string) => EntrySink | undefined;
}

/**
 * A bundle read while it downloads. Entries are checked and inflated as their bytes arrive, but only
 * `finish` decides: it reads the whole archive as `UnpackBundle` does, taking a streamed entry only where
 * the central directory declares exactly what the stream read, and reading every other entry again.
 */
export interface BundleStream {
  push(chunk: Uint8Array): Promise<void>;
  /** The files (those taken from the stream are the same arrays their sinks' `end` was given), or a refusal. */
  finish(): Promise<BundleFiles>;
}

export type UnpackBundle = ((bytes: Uint8Array, options?: UnpackOptions) => Promise<BundleFiles>) & {
  stream(options?: StreamOptions): BundleStream;
};

/** Why an entry name is unsafe, or null when it may become a stored path. */
export function unsafeEntryReason(name: string): string | null {
  if (name.includes('\\')) return 'a backslash';
  if (name.startsWith('/')) return 'an absolute path';
  if (/^[A-Za-z]:/.test(name)) return 'a drive letter';
  if (name.split('/').includes('..')) return '".."';
  if ([...name].some((c) => c.charCodeAt(0) < 0x20)) return 'a control character';
  return null;
}

class BundleRefused extends Error {}

function refuse(reason: string): never {
  throw new BundleRefused(`Bundle refused: ${reason}`);
}

/** A macrotask, so the page can paint and handle input between slices (timers may be throttled or faked). */
function nextTaskOfPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

const CRC_TABLE = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

/** Continues a CRC-32 (start from 0) over more data. */
export function crc32(data: Uint8Array, previous = 0): number {
  let c = ~previous;
  for (let i = 0; i < data.length; i += 1) c = CRC_TABLE[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

async function crc32InSlices(data: Uint8Array, nextTask: () => Promise<void>): Promise<number> {
  let crc = 0;
  for (let at = 0; at < data.length; at += CRC_SLICE_BYTES) {
    crc = crc32(data.subarray(at, at + CRC_SLICE_BYTES), crc);
    if (at + CRC_SLICE_BYTES < data.length) await nextTask();
  }
  return crc;
}

interface DirectoryEntry {
  name: string;
  rawName: Uint8Array;
  method: number;
  crc: number;
  packedSize: number;
  size: number;
  headerAt: number;
}

const END_OF_DIRECTORY = 0x06054b50;
const DIRECTORY_ENTRY = 0x02014b50;
const LOCAL_HEADER = 0x04034b50;

function readDirectory(bytes: Uint8Array): { entries: DirectoryEntry[]; directoryAt: number } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let at = bytes.length - 22; at >= 0 && at >= bytes.length - 22 - 0xffff; at -= 1) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) {
      end = at;
      break;
    }
  }
  if (end < 0) refuse('invalid zip data (no central directory)');
  const count = view.getUint16(end + 10, true);
  const directorySize = view.getUint32(end + 12, true);
  const directoryAt = view.getUint32(end + 16, true);
  if (count === 0xffff || directoryAt === 0xffffffff) refuse('ZIP64 archives are not read');
  if (count === 0) refuse('the archive is empty');
  if (count > MAX_BUNDLE_ENTRIES) refuse(`more than ${MAX_BUNDLE_ENTRIES} entries`);
  if (directoryAt + directorySize > end) refuse('invalid zip data (central directory out of bounds)');

  const names = new TextDecoder('utf-8', { fatal: false });
  const entries: DirectoryEntry[] = [];
  let declaredTotal = 0;
  let at = directoryAt;
  for (let i = 0; i < count; i += 1) {
    if (at + 46 > end || view.getUint32(at, true) !== DIRECTORY_ENTRY) refuse('invalid zip data (broken central directory)');
    const flags = view.getUint16(at + 8, true);
    const nameLength = view.getUint16(at + 28, true);
    const next = at + 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    if (next > end) refuse('invalid zip data (broken central directory)');
    const rawName = bytes.subarray(at + 46, at + 46 + nameLength);
    const entry: DirectoryEntry = {
      name: names.decode(rawName),
      rawName,
      method: view.getUint16(at + 10, true),
      crc: view.getUint32(at + 16, true),
      packedSize: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      headerAt: view.getUint32(at + 42, true),
    };
    at = next;
    const reason = unsafeEntryReason(entry.name);
    if (reason) refuse(`entry "${entry.name}" has ${reason}`);
    if (flags & 1) refuse(`entry "${entry.name}" is encrypted`);
    declaredTotal += entry.size;
    if (declaredTotal > MAX_BUNDLE_UNPACKED_BYTES) refuse('unpacked size over 64 MiB');
    if (entry.size > RATIO_CHECK_FROM_BYTES && entry.size > entry.packedSize * MAX_COMPRESSION_RATIO) {
      refuse(`entry "${entry.name}" expands more than ${MAX_COMPRESSION_RATIO}×`);
    }
    if (entry.method !== 0 && entry.method !== 8) refuse(`entry "${entry.name}" uses an unknown compression method`);
    entries.push(entry);
  }
  if (at !== directoryAt + directorySize) refuse('invalid zip data (central directory size does not match its entries)');
  return { entries, directoryAt };
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

/** Where each entry's data lies; entries may not run into one another or into the directory. */
function dataSpans(bytes: Uint8Array, entries: DirectoryEntry[], directoryAt: number): Map<DirectoryEntry, Uint8Array> {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const byPosition = [...entries].sort((a, b) => a.headerAt - b.headerAt);
  const spans = new Map<DirectoryEntry, Uint8Array>();
  byPosition.forEach((entry, i) => {
    const limit = i + 1 < byPosition.length ? byPosition[i + 1].headerAt : directoryAt;
    const at = entry.headerAt;
    if (at + 30 > limit || view.getUint32(at, true) !== LOCAL_HEADER) refuse(`entry "${entry.name}" has no valid local header`);
    const nameLength = view.getUint16(at + 26, true);
    const localName = bytes.subarray(at + 30, at + 30 + nameLength);
    if (!sameBytes(localName, entry.rawName)) refuse(`entry "${entry.name}" is named otherwise in its local header`);
    const start = at + 30 + nameLength + view.getUint16(at + 28, true);
    if (start + entry.packedSize > limit) refuse(`entry "${entry.name}" runs past its place in the archive`);
    spans.set(entry, bytes.subarray(start, start + entry.packedSize));
  });
  return spans;
}

async function inflateEntry(
  InflateStream: typeof Inflate,
  entry: { name: string; size: number },
  packed: Uint8Array,
  nextTask: () => Promise<void>,
): Promise<Uint8Array> {
  // Output is kept as it comes, never in a buffer sized by what the archive claims.
  const chunks: Uint8Array[] = [];
  let length = 0;
  const stream = new InflateStream((chunk) => {
    if (length + chunk.length > entry.size) refuse(`entry "${entry.name}" inflates past its declared size`);
    chunks.push(chunk);
    length += chunk.length;
  });
  for (let at = 0; at < packed.length; at += INFLATE_SLICE_BYTES) {
    const slice = packed.subarray(at, at + INFLATE_SLICE_BYTES);
    try {
      stream.push(slice, at + INFLATE_SLICE_BYTES >= packed.length);
    } catch (err) {
      if (err instanceof BundleRefused) throw err;
      refuse(`entry "${entry.name}" is not valid deflate data`);
    }
    await nextTask();
  }
  if (packed.length === 0) refuse(`entry "${entry.name}" is not valid deflate data`);
  if (length !== entry.size) refuse(`entry "${entry.name}" does not match its declared size`);
  return joinBytes(chunks, length);
}

/** An entry read from its local header alone, by the header's position. */
interface StreamedEntry {
  method: number;
  crc: number;
  packedSize: number;
  size: number;
  data: Uint8Array;
}

async function unpack(
  InflateStream: typeof Inflate,
  bytes: Uint8Array,
  options: UnpackOptions,
  streamed: ReadonlyMap<number, StreamedEntry> = new Map(),
): Promise<BundleFiles> {
  const nextTask = options.nextTask ?? nextTaskOfPage;
  const { entries, directoryAt } = readDirectory(bytes);
  const files = entries.filter((e) => !e.name.endsWith('/')); // folder entries carry no data
  const seen = new Set<string>();
  for (const entry of files) {
    if (seen.has(entry.name)) refuse(`entry "${entry.name}" appears twice`);
    seen.add(entry.name);
  }
  if (files.length === 0) refuse('the archive is empty');
  if (options.entryPage && !seen.has(options.entryPage)) refuse(`the archive has no "${options.entryPage}"`);

  const spans = dataSpans(bytes, entries, directoryAt);
  const out: BundleFiles = new Map();
  for (const entry of files) {
    const packed = spans.get(entry)!;
    // The same local header and the same declared method, sizes and checksum: the stream checked these bytes already.
    const early = streamed.get(entry.headerAt);
    if (early && early.method === entry.method && early.crc === entry.crc && early.packedSize === entry.packedSize && early.size === entry.size) {
      out.set(entry.name, early.data);
      continue;
    }
    let data: Uint8Array;
    if (entry.method === 0) {
      if (entry.packedSize !== entry.size) refuse(`entry "${entry.name}" does not match its declared size`);
      data = packed.slice();
    } else {
      data = await inflateEntry(InflateStream, entry, packed, nextTask);
    }
    if ((await crc32InSlices(data, nextTask)) !== entry.crc) refuse(`entry "${entry.name}" fails its CRC-32 check`);
    out.set(entry.name, data);
  }
  return out;
}

/** Where a streamed entry's bytes go as they are checked; `end` comes only once all of them passed. */
export interface EntrySink {
  write(bytes: Uint8Array): void;
  /** Every byte is in, the size and the CRC-32 are right: `data` is the whole file. */
  end(data: Uint8Array): void;
  /** The entry failed a check or the stream gave up on it: nothing written may be kept. */
  abort(): void;
}

interface OpenEntry {
  name: string;
  header: Omit<StreamedEntry, 'data'>;
  at: number;
  start: number;
  fed: number;
  crc: number;
  output: Uint8Array[];
  produced: number;
  inflate?: Inflate;
  sink?: EntrySink;
}

/**
 * Reads local headers and their data in order as the bytes arrive, each entry's bytes checked and passed
 * on as they come. It never refuses: at the first thing it cannot take on trust (a data descriptor, a
 * failed check, anything unusual) it stops, and the entries from there on are read by `unpack` once the
 * bundle is whole.
 */
class EntryStream {
  private buffer: Uint8Array;
  private length = 0;
  private at = 0;
  private stopped = false;
  private unpacked = 0;
  private open: OpenEntry | null = null;
  private readonly names = new Set<string>();
  private readonly nextTask: () => Promise<void>;
  readonly entries = new Map<number, StreamedEntry>();

  constructor(
    private readonly InflateStream: typeof Inflate,
    private readonly options: StreamOptions,
  ) {
    const hint = options.sizeHint ?? 0;
    this.buffer = new Uint8Array(hint > 0 && hint <= MAX_BUNDLE_UNPACKED_BYTES ? hint : 64 * 1024);
    this.nextTask = options.nextTask ?? nextTaskOfPage;
  }

  bytes(): Uint8Array {
    return this.buffer.subarray(0, this.length);
  }

  async push(chunk: Uint8Array): Promise<void> {
    if (this.length + chunk.length > this.buffer.length) {
      const grown = new Uint8Array(Math.max(this.buffer.length * 2, this.length + chunk.length));
      grown.set(this.bytes());
      this.buffer = grown; // views handed out keep the old buffer, whose bytes never change
    }
    this.buffer.set(chunk, this.length);
    this.length += chunk.length;
    while (!this.stopped && (this.open ? await this.feed(this.open) : this.begin()));
  }

  /** No more bytes come: an entry still open is given up. */
  end(): void {
    this.stop();
  }

  /** Opens the entry whose header starts at `at` once the header is here; false when it must wait or has stopped. */
  private begin(): boolean {
    const at = this.at;
    if (at + 30 > this.length) return false;
    const view = new DataView(this.buffer.buffer, this.buffer.byteOffset, this.length);
    if (view.getUint32(at, true) !== LOCAL_HEADER) return this.stop(); // the directory, or something else
    const flags = view.getUint16(at + 6, true);
    const header = {
      method: view.getUint16(at + 8, true),
      crc: view.getUint32(at + 14, true),
      packedSize: view.getUint32(at + 18, true),
      size: view.getUint32(at + 22, true),
    };
    const nameLength = view.getUint16(at + 26, true);
    const start = at + 30 + nameLength + view.getUint16(at + 28, true);
    if (start > this.length) return false;
    // encrypted, sizes only after the data, or a deflate stream with no bytes: left to the whole read
    if (flags & 0b1001 || (header.method === 8 && header.packedSize === 0) || (header.method !== 0 && header.method !== 8) || (header.method === 0 && header.packedSize !== header.size)) {
      return this.stop();
    }
    const name = new TextDecoder('utf-8', { fatal: false }).decode(this.buffer.subarray(at + 30, at + 30 + nameLength));
    this.unpacked += header.size;
    if (
      unsafeEntryReason(name) ||
      this.names.has(name) ||
      this.names.size >= MAX_BUNDLE_ENTRIES ||
      this.unpacked > MAX_BUNDLE_UNPACKED_BYTES ||
      (header.size > RATIO_CHECK_FROM_BYTES && header.size > header.packedSize * MAX_COMPRESSION_RATIO)
    ) {
      return this.stop();
    }
    this.names.add(name);
    if (name.endsWith('/')) {
      if (header.packedSize !== 0) return this.stop();
      this.at = start; // a folder carries no data
      return true;
    }
    const entry: OpenEntry = { name, header, at, start, fed: 0, crc: 0, output: [], produced: 0 };
    if (header.method === 8) {
      entry.inflate = new this.InflateStream((out) => {
        if (entry.produced + out.length > header.size) throw new Error('past its declared size');
        this.produce(entry, out);
      });
    }
    entry.sink = this.options.onEntry?.(name);
    this.open = entry;
    return true;
  }

  private produce(entry: OpenEntry, bytes: Uint8Array): void {
    entry.crc = crc32(bytes, entry.crc);
    entry.produced += bytes.length;
    if (entry.inflate) entry.output.push(bytes);
    entry.sink?.write(bytes);
  }

  /** Checks and passes on what has arrived of the open entry; true once it is complete and sound. */
  private async feed(entry: OpenEntry): Promise<boolean> {
    const { packedSize, size } = entry.header;
    const slice = entry.inflate ? INFLATE_SLICE_BYTES : CRC_SLICE_BYTES;
    try {
      while (entry.fed < packedSize) {
        const from = entry.start + entry.fed;
        const to = Math.min(from + slice, entry.start + packedSize, this.length);
        if (to === from) return false; // waits for more bytes
        const bytes = this.buffer.subarray(from, to);
        entry.fed += bytes.length;
        if (entry.inflate) entry.inflate.push(bytes, entry.fed === packedSize);
        else this.produce(entry, bytes);
        if (this.stopped) return false;
        await this.nextTask();
      }
    } catch {
      return this.stop();
    }
    if (entry.produced !== size || entry.crc !== entry.header.crc) return this.stop();
    const data = entry.inflate ? joinBytes(entry.output, size) : this.buffer.slice(entry.start, entry.start + size);
    this.entries.set(entry.at, { ...entry.header, data });
    this.open = null;
    this.at = entry.start + packedSize;
    entry.sink?.end(data);
    return true;
  }

  private stop(): false {
    this.stopped = true;
    this.open?.sink?.abort();
    this.open = null;
    return false;
  }
}

function joinBytes(chunks: Uint8Array[], length: number): Uint8Array {
  const out = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

/** The ZIP reader is a separate chunk, fetched by the first installation. Every failure is a refusal. */
export async function loadBundleReader(): Promise<UnpackBundle> {
  const { Inflate: InflateStream } = await import('fflate');
  const asRefusal = async (reading: () => Promise<BundleFiles>) => {
    try {
      return await reading();
    } catch (err) {
      if (err instanceof BundleRefused) throw err;
      throw new Error(`Bundle refused: invalid zip data (${err instanceof Error ? err.message : String(err)})`, { cause: err });
    }
  };
  const read = (bytes: Uint8Array, options: UnpackOptions = {}) => asRefusal(() => unpack(InflateStream, bytes, options));
  return Object.assign(read, {
    stream(options: StreamOptions = {}): BundleStream {
      const stream = new EntryStream(InflateStream, options);
      return {
        push: (chunk) => stream.push(chunk),
        finish: () => {
          stream.end();
          return asRefusal(() => unpack(InflateStream, stream.bytes(), options, stream.entries));
        },
      };
    },
  });
}
