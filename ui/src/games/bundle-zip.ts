// Unpacks a game bundle. Bundles are untrusted: every entry name and size is checked before a byte
// is inflated, and the inflated sizes are checked against what the archive declared.

/** No real bundle comes near these; an archive past them is refused. */
export const MAX_BUNDLE_ENTRIES = 4096;
export const MAX_BUNDLE_UNPACKED_BYTES = 64 * 1024 * 1024;
/** Text compresses 5–20×; a ratio past this on a sizeable entry is a decompression bomb. */
export const MAX_COMPRESSION_RATIO = 100;
const RATIO_CHECK_FROM_BYTES = 64 * 1024;

export type BundleFiles = Map<string, Uint8Array>;

/** Why an entry name is unsafe, or null when it may become a stored path. */
export function unsafeEntryReason(name: string): string | null {
  if (name.includes('\\')) return 'a backslash';
  if (name.startsWith('/')) return 'an absolute path';
  if (/^[A-Za-z]:/.test(name)) return 'a drive letter';
  if (name.split('/').includes('..')) return '".."';
  if (/[\u0000-\u001f]/.test(name)) return 'a control character';
  return null;
}

function refuse(reason: string): never {
  throw new Error(`Bundle refused: ${reason}`);
}

export type UnpackBundle = (bytes: Uint8Array) => BundleFiles;

/** The ZIP reader is a separate chunk, fetched by the first installation. */
export async function loadBundleReader(): Promise<UnpackBundle> {
  const { unzipSync } = await import('fflate');
  return (bytes) => unpackWith(unzipSync, bytes);
}

function unpackWith(unzipSync: typeof import('fflate').unzipSync, bytes: Uint8Array): BundleFiles {
  let entries = 0;
  let declaredTotal = 0;
  const declared = new Map<string, number>();
  const unpacked = unzipSync(bytes, {
    filter(file) {
      entries += 1;
      if (entries > MAX_BUNDLE_ENTRIES) refuse(`more than ${MAX_BUNDLE_ENTRIES} entries`);
      const reason = unsafeEntryReason(file.name);
      if (reason) refuse(`entry "${file.name}" has ${reason}`);
      if (file.name.endsWith('/')) return false; // folder entries carry no data
      declaredTotal += file.originalSize;
      if (declaredTotal > MAX_BUNDLE_UNPACKED_BYTES) refuse('unpacked size over 64 MiB');
      if (file.originalSize > RATIO_CHECK_FROM_BYTES && file.originalSize > file.size * MAX_COMPRESSION_RATIO) {
        refuse(`entry "${file.name}" expands more than ${MAX_COMPRESSION_RATIO}×`);
      }
      declared.set(file.name, file.originalSize);
      return true;
    },
  });
  const files: BundleFiles = new Map();
  for (const [name, data] of Object.entries(unpacked)) {
    if (data.length !== declared.get(name)) refuse(`entry "${name}" does not match its declared size`);
    files.set(name, data);
  }
  return files;
}
