import type { PersistOptions, PersistStorage, StorageValue } from 'zustand/middleware';

/**
 * The house format for persisted stores: `{state, version}` under the store's own local-storage key,
 * written after every change and laid over the initial state on creation. A stored object of another
 * version is not loaded; nothing migrates silently.
 */
export function persistOptions<S, P = Partial<S>>(
  name: string,
  options: {
    version?: number;
    partialize: (state: S) => P;
    /** Lays the stored fields over the initial state; a store checks their shape here. */
    merge?: (persisted: unknown, current: S) => S;
  },
): PersistOptions<S, P> {
  const version = options.version ?? 0;
  const storage: PersistStorage<P> = {
    getItem(key) {
      let raw: string | null;
      try {
        raw = localStorage.getItem(key);
      } catch {
        return null;
      }
      if (raw === null) return null;
      let parsed: unknown;
      try {
        parsed = JSON.parse(raw);
      } catch (err) {
        console.error(`[persist] ${key}: stored value is not JSON, not loaded`, err);
        return null;
      }
      if (!parsed || typeof parsed !== 'object' || !('state' in parsed)) {
        console.error(`[persist] ${key}: stored value has no state, not loaded`);
        return null;
      }
      const stored = parsed as StorageValue<P>;
      if (stored.version !== version) {
        console.error(`[persist] ${key}: stored version ${String(stored.version)} is not ${version}, not loaded`);
        return null;
      }
      return stored;
    },
    setItem(key, value) {
      try {
        localStorage.setItem(key, JSON.stringify({ state: value.state, version }));
      } catch (err) {
        console.warn(`[persist] ${key}: cannot write`, err);
      }
    },
    removeItem(key) {
      try {
        localStorage.removeItem(key);
      } catch {
        // ignore
      }
    },
  };
  return { name, version, storage, partialize: options.partialize, ...(options.merge ? { merge: options.merge } : {}) };
}
