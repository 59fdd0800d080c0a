export type { Toast, ToastType } from './toast-store';
export { MAX_TOASTS, TOAST_LIFETIME_MS, toast, useToastStore } from './toast-store';
export { ToastStack } from './toast-stack';
