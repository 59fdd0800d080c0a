import { create } from 'zustand';

export type ToastType = 'success' | 'error' | 'warning' | 'info';

export interface Toast {
  id: string;
  type: ToastType;
  message: string;
  createdAt: number;
}

export const MAX_TOASTS = 5;
export const TOAST_LIFETIME_MS = 4000;

interface ToastState {
  toasts: Toast[];
  add(type: ToastType, message: string): void;
  dismiss(id: string): void;
  clear(): void;
}

let counter = 0;

export const useToastStore = create<ToastState>()((set, get) => ({
  toasts: [],
  add(type, message) {
    counter += 1;
    const createdAt = Date.now();
    const id = `toast-${counter}-${createdAt}`;
    set((s) => ({ toasts: [...s.toasts.slice(-(MAX_TOASTS - 1)), { id, type, message, createdAt }] }));
    setTimeout(() => get().dismiss(id), TOAST_LIFETIME_MS);
  },
  dismiss(id) {
    set((s) => (s.toasts.some((x) => x.id === id) ? { toasts: s.toasts.filter((x) => x.id !== id) } : s));
  },
  clear() {
    set({ toasts: [] });
  },
}));

const add = (type: ToastType) => (message: string) => useToastStore.getState().add(type, message);

export const toast = {
  success: add('success'),
  error: add('error'),
  warning: add('warning'),
  info: add('info'),
};
