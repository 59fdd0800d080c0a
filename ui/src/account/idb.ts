/** Promise form of an IndexedDB request. */
export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB request failed'));
  });
}

export function openDatabase(
  name: string,
  version: number,
  upgrade: (db: IDBDatabase, oldVersion: number, tx: IDBTransaction) => void,
): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(name, version);
    } catch (err) {
      reject(err);
      return;
    }
    request.onupgradeneeded = (ev) => {
      upgrade(request.result, ev.oldVersion, request.transaction as IDBTransaction);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(`cannot open ${name}`));
    // Not a failure: the open goes on by itself once the other tab closes its older connection.
    request.onblocked = () => console.warn(`[idb] opening ${name} waits for another tab to close it`);
  });
}

/**
 * One connection shared by every caller, opened on first use. When another tab upgrades or deletes
 * the database this connection closes and is forgotten, so that tab is not blocked; the next call
 * opens again. A failed open is remembered unless `retryFailedOpen` (a blocked open may succeed later).
 */
export function sharedConnection(
  open: () => Promise<IDBDatabase>,
  { retryFailedOpen = false } = {},
): { get(): Promise<IDBDatabase>; forget(): void } {
  let current: Promise<IDBDatabase> | null = null;
  return {
    get() {
      if (current) return current;
      const opened: Promise<IDBDatabase> = open().then(
        (conn) => {
          conn.onversionchange = () => {
            conn.close();
            if (current === opened) current = null;
          };
          return conn;
        },
        (err: unknown) => {
          if (retryFailedOpen && current === opened) current = null;
          throw err;
        },
      );
      current = opened;
      return opened;
    },
    forget() {
      current = null;
    },
  };
}
