import { describe, expect, it } from 'vitest';
import type { AuthUser } from '../../account';
import type { RewardLogEntry } from '../engine';
import type { ChainData } from '../quill-engine';
import { countdownStart, epochCountdown, formatResetIn, normaliseEpochStart } from './epoch-time';
import { classifyEntry, formatAge, keysLookBroken, summariseRewardLog } from './reward-log-view';

const NOW = Date.UTC(2026, 11, 1, 12, 0, 0);
const NOW_S = BigInt(NOW / 1000);

describe('epoch start normalisation and countdown', () => {
  it.each([
    ['seconds', NOW_S - 83n, NOW_S - 83n],
    ['milliseconds', (NOW_S - 83n) * 1000n + 999n, NOW_S - 83n],
    ['nanoseconds', (NOW_S - 83n) * 1_000_000_000n + 5n, NOW_S - 83n],
    ['beyond any date in nanoseconds', 7_258_118_400_000n * 1_000_000_000n, null],
    ['absent', null, null],
    ['not known yet (zero)', 0n, null],
  ] as const)('%s', (_unit, raw, expected) => {
    const start = normaliseEpochStart(raw);
    expect(start).toBe(expected);
    expect(epochCountdown(start, NOW, true).text).toBe(expected === null ? '—' : '4:07');
  });

  it('shows "—" without mining, and 0:00 with a full ring once 330 s have passed', () => {
    expect(epochCountdown(NOW_S - 10n, NOW, false)).toEqual({ text: '—', progress: 0 });
    expect(epochCountdown(NOW_S - 400n, NOW, true)).toEqual({ text: '0:00', progress: 1 });
    expect(epochCountdown(NOW_S + 5n, NOW, true)).toEqual({ text: '5:30', progress: 0 });
  });

  it('counts from the network\'s epochStart, the current mining epoch', () => {
    const data = { epochStart: NOW_S - 83n, epoch5mStart: NOW_S - 40_000n };
    expect(countdownStart(data)).toBe(NOW_S - 83n);
    expect(countdownStart(null)).toBeNull();
  });

  it.each([
    [-1000, 'now'],
    [42_000, '42s'],
    [4 * 60_000 + 7000, '4m 07s'],
    [3_900_000, '1h 5m'],
  ])('resets in %i ms → %s', (left, text) => {
    expect(formatResetIn(NOW + left, NOW)).toBe(text);
  });
});

const entry = (over: Partial<RewardLogEntry>): RewardLogEntry => ({
  id: `${Math.random()}`,
  at: NOW - 10_000,
  trigger: 'auto',
  status: 'success',
  ...over,
});

describe('transactions', () => {
  it.each([
    [{ status: 'success', tapSum5m: 21n }, 'verified'],
    [{ status: 'success', tapSum5m: 0n }, 'unconfirmed'],
    [{ status: 'success' }, 'pending'],
    [{ status: 'error', error: 'boom' }, 'error'],
  ] as const)('%o is %s', (over, kind) => {
    expect(classifyEntry(entry(over))).toBe(kind);
  });

  it('counts each kind and keeps the verified entries newest first', () => {
    const log = [entry({ id: 'c', tapSum5m: 9n }), entry({ status: 'error' }), entry({ id: 'b', tapSum5m: 4n }), entry({})];
    const { counts, verified } = summariseRewardLog(log);
    expect(counts).toEqual({ verified: 2, unconfirmed: 0, pending: 1, error: 1 });
    expect(verified.map((e) => e.id)).toEqual(['c', 'b']);
  });

  it.each([
    [59_000, '59s ago'],
    [150_000, '3m ago'],
    [5_400_000, '2h ago'],
  ])('age of %i ms is %s', (age, text) => {
    expect(formatAge(NOW - age, NOW)).toBe(text);
  });
});

describe('broken-keys banner', () => {
  const user: AuthUser = {
    walletName: 'alice',
    minerAddress: `0:${'a'.repeat(64)}`,
    miningKeys: { public: 'p', secret: 's', deep_link: 'https://link' },
    isAuthorized: true,
    activatedAt: 1,
  };
  const chain = (tapSum5m: bigint): ChainData => ({ tapSum: 0n, tapSum5m, epochStart: 0n, epoch5mStart: 0n, fetchedAt: NOW });
  const errors = (n: number, ageMs = 60_000) => Array.from({ length: n }, () => entry({ status: 'error', at: NOW - ageMs }));

  it.each([
    ['three failures, no success, nothing credited', user, chain(0n), errors(3), true],
    ['one success among them', user, chain(0n), [...errors(3), entry({ at: NOW - 1000 })], false],
    ['only two failures', user, chain(0n), errors(2), false],
    ['failures older than five minutes', user, chain(0n), errors(3, 301_000), false],
    ['taps credited', user, chain(5n), errors(3), false],
    ['no chain record yet', user, null, errors(3), false],
    ['imported keys without a deep link', { ...user, miningKeys: { public: 'p', secret: 's', deep_link: '' } }, chain(0n), errors(3), false],
    ['a guest', { ...user, isGuest: true }, chain(0n), errors(3), false],
  ] as const)('%s → %s', (_name, who, data, log, shown) => {
    expect(keysLookBroken(who, data, log, NOW)).toBe(shown);
  });
});
