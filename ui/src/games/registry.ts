// The installed-games registry: one local-storage object mapping game id to its record.
import { safeGetItem, safeSetItem } from '../base';
import type { GameCatalogEntry, InstalledGame } from './types';

export const LS_INSTALLED_GAMES = 'tapquarry-installed-games';

type Registry = Record<string, InstalledGame>;

function isRecord(value: unknown): value is InstalledGame {
  if (!value || typeof value !== 'object') return false;
  const r = value as Partial<InstalledGame>;
  return !!r.manifest && typeof r.manifest === 'object' && typeof r.manifest.id === 'string';
}

/** Missing or unreadable means empty; records that are not objects are left out. */
function readRegistry(): Registry {
  try {
    const parsed: unknown = JSON.parse(safeGetItem(LS_INSTALLED_GAMES) ?? '{}');
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
    const out: Registry = {};
    for (const [id, record] of Object.entries(parsed as Record<string, unknown>)) if (isRecord(record)) out[id] = record;
    return out;
  } catch {
    return {};
  }
}

function writeRegistry(registry: Registry): void {
  safeSetItem(LS_INSTALLED_GAMES, JSON.stringify(registry));
}

export const REGISTRY_WRITE_ERROR = 'Could not record the game: storage is full or refused';

export function getInstalled(id: string): InstalledGame | null {
  const registry = readRegistry();
  return Object.hasOwn(registry, id) ? registry[id] : null;
}

export function isInstalled(id: string): boolean {
  return getInstalled(id) !== null;
}

export function listInstalled(): InstalledGame[] {
  return Object.values(readRegistry());
}

/** True when a record exists and was installed from another version than the entry's. */
export function hasUpdate(entry: GameCatalogEntry): boolean {
  const record = getInstalled(entry.id);
  return record !== null && record.cachedVersion !== entry.version;
}

/** Records an installed game; throws when storage refuses the write, so the install is not called ready. */
export function recordInstall(entry: GameCatalogEntry, now: number): void {
  const registry = readRegistry();
  registry[entry.id] = { manifest: entry, cachedVersion: entry.version, installedAt: now, lastPlayedAt: null };
  try {
    localStorage.setItem(LS_INSTALLED_GAMES, JSON.stringify(registry));
  } catch (err) {
    console.error('[GameLibrary] registry write failed:', err);
    throw new Error(REGISTRY_WRITE_ERROR, { cause: err });
  }
}

export function markPlayed(id: string, now = Date.now()): void {
  const registry = readRegistry();
  if (!Object.hasOwn(registry, id)) return;
  registry[id] = { ...registry[id], lastPlayedAt: now };
  writeRegistry(registry);
}

export function forgetInstall(id: string): void {
  const registry = readRegistry();
  if (!Object.hasOwn(registry, id)) return;
  delete registry[id];
  writeRegistry(registry);
}
