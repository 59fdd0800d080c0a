import { getApiBase } from '../../base';

// The panel's own server reads. Failures and non-success answers are ignored by the callers.

async function getJson(path: string, init?: RequestInit): Promise<Record<string, unknown> | null> {
  try {
    const res = await fetch(`${getApiBase()}${path}`, { headers: { 'Content-Type': 'application/json' }, ...init });
    if (!res.ok) return null;
    const body: unknown = await res.json();
    return body && typeof body === 'object' ? (body as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

export async function fetchLockedTorq(wallet: string): Promise<number | null> {
  return num((await getJson(`/miner/stats?wallet=${encodeURIComponent(wallet)}`))?.lockedTorq);
}

export async function fetchUnlockedTorq(wallet: string): Promise<number | null> {
  return num((await getJson(`/miner/wallet-balance?wallet=${encodeURIComponent(wallet)}`))?.liquid);
}

/** Taps the network credited to the wallet's miner today. */
export async function fetchTapsToday(wallet: string): Promise<number | null> {
  return num((await getJson(`/miner/stats?wallet=${encodeURIComponent(wallet)}&days=1`))?.currentTaps);
}

export interface NetworkEpoch {
  epochNo: number;
  progressPct: number;
  /** ms since 1970. */
  etaResetAt: number;
}

export async function fetchNetworkEpoch(): Promise<NetworkEpoch | null> {
  const body = await getJson('/epoch', { credentials: 'omit' });
  const epochNo = num(body?.epoch_no);
  const progressPct = num(body?.progress_pct);
  const etaResetAt = num(body?.eta_reset_at);
  if (epochNo === null || progressPct === null || etaResetAt === null) return null;
  return { epochNo, progressPct, etaResetAt };
}
