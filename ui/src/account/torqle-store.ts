import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { LS_TORQ_LEDGER } from './local-keys';
import { persistOptions } from '../base/persisted-store';
import { fill, t } from '../base/i18n';

export type TorqleTransactionType = 'match_reward' | 'duel_wager' | 'duel_win';

export interface TorqleTransaction {
  id: string;
  type: TorqleTransactionType;
  amount: number;
  description: string;
  timestamp: number;
  referenceId: string | null;
}

export const TORQLE_PERSISTED_ENTRIES = 200;

export function generateTransactionId(): string {
  return `tx_${Date.now()}_${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;
}

export function createTransaction(
  type: TorqleTransactionType,
  amount: number,
  description: string,
  referenceId: string | null = null,
): TorqleTransaction {
  return { id: generateTransactionId(), type, amount, description, timestamp: Date.now(), referenceId };
}

interface TorqleState {
  transactions: TorqleTransaction[];
  balance: number;
  earn(type: TorqleTransactionType, amount: number, description: string, referenceId?: string | null): void;
  recordMatchReward(amount: number, mode: string): void;
  recordDuelWager(amount: number, duelId: string): boolean;
}

/** The hub's local play currency; never sent anywhere. */
export const useTorqleStore = create<TorqleState>()(
  persist(
    (set, get) => ({
      transactions: [],
      balance: 0,

      earn(type, amount, description, referenceId = null) {
        // NaN fails this too, so a bad amount never reaches the balance.
        if (!(amount > 0)) return;
        const entry = createTransaction(type, amount, description, referenceId);
        set((s) => ({ transactions: [...s.transactions, entry], balance: s.balance + amount }));
      },

      recordMatchReward(amount, mode) {
        get().earn('match_reward', amount, fill(t('ledger.matchReward'), { mode }));
      },

      recordDuelWager(amount, duelId) {
        if (!(amount > 0)) return true;
        if (amount > get().balance) return false;
        const entry = createTransaction('duel_wager', -amount, t('ledger.duelWager'), duelId);
        set((s) => ({ transactions: [...s.transactions, entry], balance: s.balance - amount }));
        return true;
      },
    }),
    persistOptions<TorqleState, Pick<TorqleState, 'transactions' | 'balance'>>(LS_TORQ_LEDGER, {
      partialize: (s) => ({ balance: s.balance, transactions: s.transactions.slice(-TORQLE_PERSISTED_ENTRIES) }),
    }),
  ),
);
