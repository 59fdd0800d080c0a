import { beforeEach, describe, expect, it, vi } from 'vitest';

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
});

const load = async () => (await import('./torqle-store')).useTorqleStore;

describe('local token ledger', () => {
  it('keeps the last 200 entries and the full balance across a restart', async () => {
    const store = await load();
    for (let i = 1; i <= 250; i += 1) store.getState().recordMatchReward(1, 'classic');
    expect(store.getState().transactions).toHaveLength(250);
    vi.resetModules();
    const restarted = await load();
    expect(restarted).not.toBe(store);
    expect(restarted.getState().balance).toBe(250);
    expect(restarted.getState().transactions).toHaveLength(200);
    expect(restarted.getState().transactions[0].id).toBe(store.getState().transactions[50].id);
    expect(restarted.getState().transactions[0]).toMatchObject({ type: 'match_reward', amount: 1, description: 'Match reward (classic)', referenceId: null });
  });

  it.each([
    ['a stake equal to the balance', 10, true, 0, 2],
    ['a stake above the balance', 11, false, 10, 1],
    ['a stake of 0', 0, true, 10, 1],
  ])('%s', async (_name, stake, accepted, balance, entries) => {
    const store = await load();
    store.getState().earn('duel_win', 10, 'Победа в дуэли');
    expect(store.getState().recordDuelWager(stake, 'duel-1')).toBe(accepted);
    expect(store.getState().balance).toBe(balance);
    expect(store.getState().transactions).toHaveLength(entries);
    if (entries === 2) {
      expect(store.getState().transactions[1]).toMatchObject({ type: 'duel_wager', amount: -10, description: 'Duel wager', referenceId: 'duel-1' });
    }
  });

  it.each([0, -5, Number.NaN])('records nothing for an earning of %s', async (amount) => {
    const store = await load();
    store.getState().recordMatchReward(amount, 'classic');
    expect(store.getState()).toMatchObject({ balance: 0, transactions: [] });
  });

  it('makes ids of the form tx_<ms>_<six base-36 characters>', async () => {
    const { generateTransactionId } = await import('./torqle-store');
    expect(generateTransactionId()).toMatch(/^tx_\d+_[0-9a-z]{6}$/);
  });
});
