import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { installFakeHost, removeFakeHost } from '../../tests/support/fake-host';
import { openDatabase, requestResult } from './idb';
import { IDB_NAME, IDB_STORE_SESSION, IDB_STORE_WALLET, createIdbService } from './idb-service';
import {
  cacheMinerAddress,
  getCachedMinerAddress,
  getLastWalletName,
  isPlayOnlyMode,
  setLastWalletName,
  setLastWalletNameGuarded,
  setPlayOnlyMode,
} from './local-keys';
import { persistOptions } from '../base/persisted-store';
import { secretProtectionTesting } from './secret-protection';
import type { AuthUser, SessionRecord, StreakInfo, WalletRecord } from './types';

const SECRET = 'ab'.repeat(32);
const user: AuthUser = {
  walletName: 'alice',
  minerAddress: `0:${'1'.repeat(64)}`,
  miningKeys: { public: 'cd'.repeat(32), secret: SECRET, deep_link: 'https://link.example/x' },
  isAuthorized: true,
  activatedAt: 1_700_000_000_000,
};
const streak: StreakInfo = { currentDays: 3, lastActiveDate: '2026-12-14', longestStreak: 5 };

async function rawWalletRecord(id: string): Promise<WalletRecord | undefined> {
  const db = await openDatabase(IDB_NAME, 2, (d) => {
    d.createObjectStore(IDB_STORE_WALLET, { keyPath: 'id' });
    d.createObjectStore(IDB_STORE_SESSION, { keyPath: 'id' });
  });
  try {
    return await requestResult<WalletRecord | undefined>(db.transaction(IDB_STORE_WALLET).objectStore(IDB_STORE_WALLET).get(id));
  } finally {
    db.close();
  }
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  secretProtectionTesting.forgetKey();
  localStorage.clear();
});

afterEach(() => {
  removeFakeHost();
  vi.unstubAllGlobals();
});

describe('idbService', () => {
  it('upgrades a version 1 database and keeps its wallet records', async () => {
    const v1 = await openDatabase(IDB_NAME, 1, (db) => db.createObjectStore(IDB_STORE_WALLET, { keyPath: 'id' }));
    const old: WalletRecord = { id: 'bob', user: { ...user, walletName: 'bob', miningKeys: null }, streak, savedAt: 1 };
    await requestResult(v1.transaction(IDB_STORE_WALLET, 'readwrite').objectStore(IDB_STORE_WALLET).put(old));
    v1.close();

    const svc = createIdbService();
    expect(await svc.loadWalletData('bob')).toEqual(old);
    const session: SessionRecord = { id: 'bob', walletName: 'bob', startedAt: 5, durationMs: 15000, taps: 0, savedAt: 5 };
    await svc.saveSession(session);
    expect(await svc.loadSession('bob')).toEqual(session);
  });

  it('answers null for missing records and succeeds deleting them', async () => {
    const svc = createIdbService();
    expect(await svc.loadWalletData('nobody')).toBeNull();
    expect(await svc.loadSession('nobody')).toBeNull();
    await expect(svc.deleteWalletData('nobody')).resolves.toBeUndefined();
    await expect(svc.clearSession('nobody')).resolves.toBeUndefined();
  });

  it('keeps one record per wallet, the later save with its own time', async () => {
    let clock = 100;
    const svc = createIdbService(() => clock);
    await svc.saveWalletData(user, streak);
    clock = 200;
    await svc.saveWalletData(user, { ...streak, currentDays: 4 });
    const loaded = await svc.loadWalletData('alice');
    expect(loaded?.savedAt).toBe(200);
    expect(loaded?.streak.currentDays).toBe(4);
    await svc.saveSession({ id: 'alice', walletName: 'alice', startedAt: 1, durationMs: 15000, taps: 0, savedAt: 1 });
    await svc.clearSession('alice');
    expect(await svc.loadSession('alice')).toBeNull();
  });

  it('never stores the secret in the clear in a browser and hands it back plain', async () => {
    const svc = createIdbService();
    await svc.saveWalletData(user, streak);
    const raw = await rawWalletRecord('alice');
    expect(raw?.user.miningKeys?.secret).not.toContain(SECRET);
    expect(JSON.stringify(raw)).not.toContain(SECRET);
    expect(raw?.user.miningKeys?.public).toBe(user.miningKeys?.public);
    expect((await svc.loadWalletData('alice'))?.user).toEqual(user);
    // A fresh page reuses the key kept in IndexedDB.
    secretProtectionTesting.forgetKey();
    expect((await createIdbService().loadWalletData('alice'))?.user.miningKeys?.secret).toBe(SECRET);
  });

  it('protects the secret through the host inside the desktop host', async () => {
    const host = installFakeHost();
    host.invoke = async (command, args) => {
      const text = (args as { text: string }).text;
      if (command === 'secret.protect') return `sealed(${text.split('').reverse().join('')})`;
      if (command === 'secret.unprotect') return text.slice(7, -1).split('').reverse().join('');
      throw new Error(`unexpected ${command}`);
    };
    const svc = createIdbService();
    await svc.saveWalletData(user, streak);
    expect(JSON.stringify(await rawWalletRecord('alice'))).not.toContain(SECRET);
    expect((await svc.loadWalletData('alice'))?.user.miningKeys?.secret).toBe(SECRET);
  });

  it.each([
    ['the host cannot protect', () => installFakeHost().failing.set('secret.protect', new Error('no key file')), 'no key file'],
    ['a plain-http page has no WebCrypto', () => vi.stubGlobal('crypto', { getRandomValues: crypto.getRandomValues.bind(crypto) }), 'needs a secure connection'],
  ])('fails the save when %s, leaving nothing in the clear', async (_name, arrange, message) => {
    arrange();
    const svc = createIdbService();
    await expect(svc.saveWalletData(user, streak)).rejects.toThrow(message);
    expect(await rawWalletRecord('alice')).toBeUndefined();
  });

  it('reads a plain secret left by an older version and protects it at the next save', async () => {
    const db = await openDatabase(IDB_NAME, 2, (d) => {
      d.createObjectStore(IDB_STORE_WALLET, { keyPath: 'id' });
      d.createObjectStore(IDB_STORE_SESSION, { keyPath: 'id' });
    });
    await requestResult(db.transaction(IDB_STORE_WALLET, 'readwrite').objectStore(IDB_STORE_WALLET).put({ id: 'alice', user, streak, savedAt: 1 }));
    db.close();
    const svc = createIdbService();
    const loaded = await svc.loadWalletData('alice');
    expect(loaded?.user.miningKeys?.secret).toBe(SECRET);
    await svc.saveWalletData(loaded!.user, loaded!.streak);
    expect(JSON.stringify(await rawWalletRecord('alice'))).not.toContain(SECRET);
  });

  it('waits out an open blocked by another tab on the old version, then works', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const otherTab = await openDatabase(IDB_NAME, 1, (d) => d.createObjectStore(IDB_STORE_WALLET, { keyPath: 'id' }));
    const svc = createIdbService();
    let loaded: unknown = 'pending';
    const load = svc.loadSession('alice').then((r) => (loaded = r));
    await new Promise((r) => setTimeout(r, 50));
    expect(loaded).toBe('pending');
    otherTab.close();
    await load;
    expect(loaded).toBeNull();
    expect(console.warn).toHaveBeenCalledWith('[idb] opening MiningApp waits for another tab to close it');
  });

  it('closes its connection when another tab upgrades, and opens again for the next operation', async () => {
    const svc = createIdbService();
    await svc.saveSession({ id: 'alice', walletName: 'alice', startedAt: 1, durationMs: 15000, taps: 0, savedAt: 1 });
    const blocked = vi.fn();
    const newer = await new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open(IDB_NAME, 3);
      request.onblocked = blocked;
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    expect(blocked).not.toHaveBeenCalled();
    newer.close();
    // This page is now older than the database: the reopen fails, as it should, instead of using a closed connection.
    await expect(svc.loadSession('alice')).rejects.toMatchObject({ name: 'VersionError' });
  });

  it('remembers a failed open', async () => {
    const open = vi.spyOn(globalThis.indexedDB, 'open').mockImplementation(() => {
      throw new Error('storage disabled');
    });
    const svc = createIdbService();
    await expect(svc.loadSession('a')).rejects.toThrow('storage disabled');
    await expect(svc.loadWalletData('a')).rejects.toThrow('storage disabled');
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe('local-storage keys', () => {
  it('round-trips the guarded keys', () => {
    setPlayOnlyMode(true);
    expect(isPlayOnlyMode()).toBe(true);
    setPlayOnlyMode(false);
    expect(isPlayOnlyMode()).toBe(false);
    cacheMinerAddress('alice', '0:aa');
    cacheMinerAddress('bob', '0:bb');
    expect(getCachedMinerAddress('alice')).toBe('0:aa');
    expect(getCachedMinerAddress('carol')).toBeNull();
  });

  it('never repairs an unreadable miner-address cache', () => {
    localStorage.setItem('minerAddressCache', '{broken');
    cacheMinerAddress('alice', '0:aa');
    expect(localStorage.getItem('minerAddressCache')).toBe('{broken');
    expect(getCachedMinerAddress('alice')).toBeNull();
  });

  it('survives a failing storage with defaults, except the authorisation write', () => {
    const fail = () => {
      throw new Error('SecurityError');
    };
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(fail);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(fail);
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(fail);
    expect(isPlayOnlyMode()).toBe(false);
    expect(getCachedMinerAddress('alice')).toBeNull();
    expect(getLastWalletName()).toBeNull();
    expect(() => setPlayOnlyMode(true)).not.toThrow();
    expect(() => setPlayOnlyMode(false)).not.toThrow();
    expect(() => cacheMinerAddress('alice', '0:aa')).not.toThrow();
    expect(() => setLastWalletNameGuarded('alice')).not.toThrow();
    expect(() => setLastWalletName('alice')).toThrow('SecurityError');
  });
});

describe('persisted store format', () => {
  interface Counter {
    count: number;
    label: string;
    transient: number;
    inc(): void;
  }
  const makeStore = (version?: number) =>
    create<Counter>()(
      persist(
        (set) => ({ count: 0, label: 'x', transient: 7, inc: () => set((s) => ({ count: s.count + 1, transient: 9 })) }),
        persistOptions<Counter, Pick<Counter, 'count' | 'label'>>('test-counter', {
          version,
          partialize: (s) => ({ count: s.count, label: s.label }),
        }),
      ),
    );

  it('writes state and version after each change and lays them over the initial state', () => {
    const store = makeStore();
    store.getState().inc();
    expect(JSON.parse(localStorage.getItem('test-counter')!)).toEqual({ state: { count: 1, label: 'x' }, version: 0 });
    localStorage.setItem('test-counter', JSON.stringify({ state: { count: 5 }, version: 0 }));
    const again = makeStore();
    expect(again.getState()).toMatchObject({ count: 5, label: 'x', transient: 7 });
  });

  it('does not load another version and logs an error', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('test-counter', JSON.stringify({ state: { count: 5 }, version: 1 }));
    expect(makeStore().getState().count).toBe(0);
    expect(error).toHaveBeenCalledWith(expect.stringContaining('[persist] test-counter'));
  });
});
