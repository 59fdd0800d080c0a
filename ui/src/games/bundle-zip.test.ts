import { zipSync, type Zippable } from 'fflate';
import { describe, expect, it } from 'vitest';
import { loadBundleReader, type UnpackBundle } from './bundle-zip';
import { noise } from './testing/bundles';

const quick = { entryPage: 'index.html', nextTask: async () => {} };

/** Files as plain hex, so that byte arrays of the test's and the reader's realms compare. */
const asHex = (files: Map<string, Uint8Array> | Record<string, Uint8Array>) =>
  Object.fromEntries([...(files instanceof Map ? files : Object.entries(files))].map(([k, v]) => [k, Buffer.from(v).toString('hex')]));

/** A small random bundle: its files and its archive, entries stored or deflated at random. */
function randomBundle(random: () => number, seed: number) {
  const files: Record<string, Uint8Array> = { 'index.html': noise(1 + Math.floor(random() * 300), seed) };
  const extra = Math.floor(random() * 4);
  for (let i = 0; i < extra; i += 1) {
    const size = Math.floor(random() * 5000);
    // half the files compress well, half not at all
    files[`f${i}/${i}.js`] = random() < 0.5 ? new TextEncoder().encode('let x = 1;\n'.repeat(size / 10)) : noise(size, seed + i + 1);
  }
  const zippable: Zippable = {};
  for (const [name, data] of Object.entries(files)) zippable[name] = [data, { level: random() < 0.5 ? 0 : 6 }];
  return { files, zip: zipSync(zippable) };
}

/** Offsets of every header field a lying archive may bend: [offset, width in bytes]. */
function headerFields(zip: Uint8Array): Array<[number, 2 | 4]> {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  const fields: Array<[number, 2 | 4]> = [];
  for (let at = 0; at + 4 <= zip.length; at += 1) {
    const signature = view.getUint32(at, true);
    if (signature === 0x04034b50) fields.push([at + 14, 4], [at + 18, 4], [at + 22, 4], [at + 26, 2], [at + 28, 2]);
    if (signature === 0x02014b50) fields.push([at + 16, 4], [at + 20, 4], [at + 24, 4], [at + 28, 2], [at + 30, 2], [at + 42, 4]);
    if (signature === 0x06054b50) fields.push([at + 10, 2], [at + 12, 4], [at + 16, 4]);
  }
  return fields;
}

/** Reads the archive as a download would bring it, cut at random places; `early` holds what came before the end. */
async function readStreamed(read: UnpackBundle, zip: Uint8Array, random: () => number) {
  const early = new Map<string, Uint8Array>();
  const stream = read.stream({
    ...quick,
    sizeHint: random() < 0.5 ? zip.length : undefined,
    onEntry: (path) => {
      const written: Uint8Array[] = [];
      return {
        write: (bytes) => void written.push(bytes.slice()),
        // what was written as it came is the whole file
        end: (data) => void (expect(Buffer.concat(written).equals(Buffer.from(data))).toBe(true), early.set(path, data)),
        abort: () => {},
      };
    },
  });
  for (let at = 0; at < zip.length; ) {
    const next = Math.min(zip.length, at + 1 + Math.floor(random() * 3000));
    await stream.push(zip.subarray(at, next));
    at = next;
  }
  return { files: await stream.finish(), early };
}

describe('bundle reader', () => {
  it('gives back exactly the files of a sound archive, stored and deflated alike, whole or as it downloads', async () => {
    const read = await loadBundleReader();
    let state = 7;
    const random = () => ((state = (state * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    for (let seed = 1; seed <= 20; seed += 1) {
      const { files, zip } = randomBundle(random, seed);
      expect(asHex(await read(zip, quick))).toEqual(asHex(files));
      const streamed = await readStreamed(read, zip, random);
      expect(asHex(streamed.files)).toEqual(asHex(files));
      // every file of a sound archive is read once, as it arrives, and handed over then
      for (const [path, data] of streamed.files) expect(streamed.early.get(path)).toBe(data);
    }
  });

  it('never installs an archive whose headers lie: every bent size, checksum, offset or length is refused, whole or as it downloads', async () => {
    const read = await loadBundleReader();
    let state = 20261216;
    const random = () => ((state = (state * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    for (let trial = 0; trial < 200; trial += 1) {
      const { zip } = randomBundle(random, trial + 1);
      const fields = headerFields(zip);
      const [at, width] = fields[Math.floor(random() * fields.length)];
      const lying = zip.slice();
      const view = new DataView(lying.buffer);
      const truth = width === 2 ? view.getUint16(at, true) : view.getUint32(at, true);
      // small lies (off by a few) and wild ones
      const lie = random() < 0.5 ? truth + 1 + Math.floor(random() * 8) : Math.floor(random() * (width === 2 ? 0xffff : 0xffffffff));
      if (lie === truth) continue;
      if (width === 2) view.setUint16(at, lie & 0xffff, true);
      else view.setUint32(at, lie >>> 0, true);
      // The local header's copies of CRC and sizes are not used (the directory's are): bending them changes nothing read.
      const unused = view.getUint32(at - 14, true) === 0x04034b50 || view.getUint32(at - 18, true) === 0x04034b50 || view.getUint32(at - 22, true) === 0x04034b50;
      if (unused) {
        expect(asHex(await read(lying, quick))).toEqual(asHex(await read(zip, quick)));
        expect(asHex((await readStreamed(read, lying, random)).files)).toEqual(asHex(await read(zip, quick)));
      } else {
        await expect(read(lying, quick), `trial ${trial}: field at ${at} ${truth} → ${lie}`).rejects.toThrow(/^Bundle refused: /);
        await expect(readStreamed(read, lying, random), `streamed, trial ${trial}: field at ${at}`).rejects.toThrow(/^Bundle refused: /);
      }
    }
  }, 60_000);

  it('inflates a large entry in slices, giving the page back between them', async () => {
    const read = await loadBundleReader();
    const text = new TextEncoder().encode(Array.from({ length: 40_000 }, (_, i) => `line ${i * 7919 % 10007}\n`).join(''));
    const zip = zipSync({ 'index.html': [text, { level: 6 }] });
    let turns = 0;
    const files = await read(zip, { entryPage: 'index.html', nextTask: async () => void (turns += 1) });
    expect(Buffer.from(files.get('index.html')!).equals(Buffer.from(text))).toBe(true);
    expect(turns).toBeGreaterThan(10);
  });

  it('says "Bundle refused:" for every failure, a damaged deflate stream included', async () => {
    const read = await loadBundleReader();
    const zip = zipSync({ 'index.html': [new TextEncoder().encode('x'.repeat(5000) + 'y'.repeat(5000)), { level: 6 }] });
    const damaged = zip.slice();
    damaged[40] ^= 0xff; // inside the deflate data, just after the 30-byte header and the name
    await expect(read(damaged, quick)).rejects.toThrow(/^Bundle refused: /);
    await expect(read(new Uint8Array(0), quick)).rejects.toThrow(/^Bundle refused: invalid zip data/);
  });
});
