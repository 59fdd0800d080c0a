import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { persistOptions } from '../../base';

export const ONBOARDING_KEY = 'tapquarry-onboarding';
export const ONBOARDING_STEPS = 2;

interface OnboardingState {
  completed: boolean;
  /** 0: not shown; 1 and 2: the steps. Never stored, so a reload never lands mid-way. */
  step: number;
  start(): void;
  next(): void;
  finish(): void;
}

export const useOnboardingStore = create<OnboardingState>()(
  persist(
    (set, get) => ({
      completed: false,
      step: 0,
      start() {
        set({ step: 1 });
      },
      next() {
        const { step } = get();
        if (step === 1) set({ step: 2 });
        else if (step === 2) set({ step: 0, completed: true });
      },
      finish() {
        set({ step: 0, completed: true });
      },
    }),
    persistOptions<OnboardingState, { completed: boolean }>(ONBOARDING_KEY, {
      partialize: (s) => ({ completed: s.completed }),
    }),
  ),
);
