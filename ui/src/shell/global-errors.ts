import { toast } from '../base/toasts';

export const IGNORED_ERROR_FRAGMENTS = [
  'ResizeObserver loop',
  'Loading chunk',
  'NetworkError',
  'Origin not allowed',
  'Non-Error promise rejection identified with keys',
  'Script error',
] as const;

const MAX_MESSAGE = 120;

export function shortenMessage(message: string): string {
  return message.length > MAX_MESSAGE ? `${message.slice(0, MAX_MESSAGE - 3)}...` : message;
}

function isIgnored(message: string): boolean {
  return IGNORED_ERROR_FRAGMENTS.some((fragment) => message.includes(fragment));
}

function rejectionText(reason: unknown): string {
  if (reason instanceof Error) return reason.message;
  if (typeof reason === 'string') return reason;
  return 'An unexpected error occurred';
}

let installed = false;

/** Last stop for errors nobody caught: log them and tell the user, without cancelling default handling. */
export function installGlobalErrorHandlers(): void {
  if (installed) return;
  installed = true;
  window.addEventListener('error', (event: ErrorEvent) => {
    const message = event.message || 'Unknown error';
    if (isIgnored(message)) return;
    console.error('[GlobalError]', event.error ?? message);
    toast.error(shortenMessage(message));
  });
  window.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    const text = rejectionText(event.reason);
    if (isIgnored(text)) return;
    console.error('[UnhandledRejection]', event.reason);
    toast.error(shortenMessage(text));
  });
}
