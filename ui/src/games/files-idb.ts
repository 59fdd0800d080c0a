// The fallback form of the game file store, for platforms without a usable Cache Storage: one
// IndexedDB object store keyed "{id}/{path}" holding each file's bytes.
import { openDatabase, requestResult, sharedConnection } from '../account/idb';

export const FILES_DB_NAME = 'tapquarry-files';
const FILES_STORE = 'files';

const connection = sharedConnection(
  () =>
    openDatabase(FILES_DB_NAME, 1, (database) => {
      if (!database.objectStoreNames.contains(FILES_STORE)) database.createObjectStore(FILES_STORE);
    }),
  { retryFailedOpen: true }, // a later call may succeed (a blocked open, for one)
);
const db = () => connection.get();

async function store(mode: IDBTransactionMode): Promise<IDBObjectStore> {
  return (await db()).transaction(FILES_STORE, mode).objectStore(FILES_STORE);
}

const keyRange = (prefix: string) => IDBKeyRange.bound(prefix, `${prefix}\uffff`);

/** Stores every file in one transaction: all of them or, when one fails, none. */
export async function idbPutFiles(files: Iterable<[key: string, bytes: Uint8Array]>): Promise<void> {
  const transaction = (await db()).transaction(FILES_STORE, 'readwrite');
  const done = new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error('IndexedDB transaction failed'));
    transaction.onabort = () => reject(transaction.error ?? new Error('IndexedDB transaction aborted'));
  });
  const objects = transaction.objectStore(FILES_STORE);
  try {
    for (const [key, bytes] of files) objects.put(bytes, key);
  } catch (err) {
    transaction.abort();
    await done.catch(() => {});
    throw err;
  }
  await done;
}

export async function idbGetFile(key: string): Promise<Uint8Array | null> {
  const value: unknown = await requestResult((await store('readonly')).get(key));
  // Realm-neutral checks: stored values may come back from another realm's structured clone.
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return new Uint8Array(value as ArrayBuffer);
  return null;
}

export async function idbListKeys(prefix: string): Promise<string[]> {
  const keys = await requestResult((await store('readonly')).getAllKeys(keyRange(prefix)));
  return keys.map(String);
}

export async function idbDelete(key: string): Promise<void> {
  await requestResult((await store('readwrite')).delete(key));
}

export async function idbDeletePrefix(prefix: string): Promise<void> {
  await requestResult((await store('readwrite')).delete(keyRange(prefix)));
}

/** For tests: forget the open connection so a fresh fake database can be used. */
export function resetFilesDbForTests(): void {
  connection.forget();
}
