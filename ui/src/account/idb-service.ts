import { openDatabase, requestResult, sharedConnection } from './idb';
import { protectSecret, unprotectSecret } from './secret-protection';
import type { AuthUser, SessionRecord, StreakInfo, WalletRecord } from './types';

export const IDB_NAME = 'MiningApp';
export const IDB_VERSION = 2;
export const IDB_STORE_WALLET = 'wallet_data';
export const IDB_STORE_SESSION = 'mining_sessions';

function upgrade(db: IDBDatabase, oldVersion: number): void {
  if (!db.objectStoreNames.contains(IDB_STORE_WALLET)) {
    db.createObjectStore(IDB_STORE_WALLET, { keyPath: 'id' });
  }
  if (oldVersion < 2 && !db.objectStoreNames.contains(IDB_STORE_SESSION)) {
    db.createObjectStore(IDB_STORE_SESSION, { keyPath: 'id' });
  }
}

type StoreName = typeof IDB_STORE_WALLET | typeof IDB_STORE_SESSION;

export interface IdbService {
  saveWalletData(user: AuthUser, streak: StreakInfo): Promise<void>;
  loadWalletData(walletName: string): Promise<WalletRecord | null>;
  deleteWalletData(walletName: string): Promise<void>;
  saveSession(record: SessionRecord): Promise<void>;
  loadSession(walletName: string): Promise<SessionRecord | null>;
  clearSession(id: string): Promise<void>;
}

export function createIdbService(now: () => number = Date.now): IdbService {
  // Opened once; a failed open is remembered, so every later call fails the same way.
  const connection = sharedConnection(() => openDatabase(IDB_NAME, IDB_VERSION, upgrade));
  const db = () => connection.get();

  async function run<T>(store: StoreName, mode: IDBTransactionMode, op: (s: IDBObjectStore) => IDBRequest<T>): Promise<T> {
    const conn = await db();
    return requestResult(op(conn.transaction(store, mode).objectStore(store)));
  }

  return {
    async saveWalletData(user, streak) {
      // Protect before the transaction opens: IndexedDB commits a transaction that waits on other work.
      let storedUser = user;
      if (user.miningKeys && user.miningKeys.secret) {
        storedUser = { ...user, miningKeys: { ...user.miningKeys, secret: await protectSecret(user.miningKeys.secret) } };
      }
      const record: WalletRecord = { id: user.walletName, user: storedUser, streak, savedAt: now() };
      await run(IDB_STORE_WALLET, 'readwrite', (s) => s.put(record));
    },

    async loadWalletData(walletName) {
      const record = (await run<WalletRecord | undefined>(IDB_STORE_WALLET, 'readonly', (s) => s.get(walletName))) ?? null;
      if (!record) return null;
      const keys = record.user?.miningKeys;
      if (keys && typeof keys.secret === 'string' && keys.secret) {
        return { ...record, user: { ...record.user, miningKeys: { ...keys, secret: await unprotectSecret(keys.secret) } } };
      }
      return record;
    },

    async deleteWalletData(walletName) {
      await run(IDB_STORE_WALLET, 'readwrite', (s) => s.delete(walletName));
    },

    async saveSession(record) {
      await run(IDB_STORE_SESSION, 'readwrite', (s) => s.put(record));
    },

    async loadSession(walletName) {
      return (await run<SessionRecord | undefined>(IDB_STORE_SESSION, 'readonly', (s) => s.get(walletName))) ?? null;
    },

    async clearSession(id) {
      await run(IDB_STORE_SESSION, 'readwrite', (s) => s.delete(id));
    },
  };
}

export const idbService: IdbService = createIdbService();
