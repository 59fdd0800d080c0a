import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { openDatabase, sharedConnection } from './idb';

const openV1 = () => openDatabase('shared-test', 1, (db) => db.createObjectStore('s'));

describe('sharedConnection', () => {
  beforeEach(() => {
    vi.stubGlobal('indexedDB', new IDBFactory());
  });

  it('steps aside when another tab deletes the database, then opens again', async () => {
    const shared = sharedConnection(openV1);
    const first = await shared.get();
    expect(await shared.get()).toBe(first);

    const onBlocked = vi.fn();
    await new Promise<void>((resolve, reject) => {
      const request = indexedDB.deleteDatabase('shared-test');
      request.onblocked = onBlocked;
      request.onsuccess = () => resolve();
      request.onerror = () => reject(request.error);
    });
    expect(onBlocked).not.toHaveBeenCalled();

    const reopened = await shared.get();
    expect(reopened).not.toBe(first);
    expect(reopened.objectStoreNames.contains('s')).toBe(true);
  });

  it.each([
    { retryFailedOpen: false, opens: 1 },
    { retryFailedOpen: true, opens: 2 },
  ])('after a failed open, retryFailedOpen=$retryFailedOpen opens $opens time(s)', async ({ retryFailedOpen, opens }) => {
    const open = vi.fn(() => Promise.reject(new Error('blocked')));
    const shared = sharedConnection(open, { retryFailedOpen });
    await expect(shared.get()).rejects.toThrow('blocked');
    await expect(shared.get()).rejects.toThrow('blocked');
    expect(open).toHaveBeenCalledTimes(opens);
  });
});
