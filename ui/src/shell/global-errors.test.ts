import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installGlobalErrorHandlers, shortenMessage } from './global-errors';
import { useToastStore } from '../base/toasts';

function rejection(reason: unknown): Event {
  const event = new Event('unhandledrejection');
  Object.defineProperty(event, 'reason', { value: reason });
  return event;
}

const messages = () => useToastStore.getState().toasts.map((x) => `${x.type}:${x.message}`);

beforeEach(() => {
  useToastStore.getState().clear();
  installGlobalErrorHandlers();
  installGlobalErrorHandlers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('global error handlers', () => {
  it.each([
    [new ErrorEvent('error', { message: 'boom', error: new Error('boom') }), 'error:boom', '[GlobalError]'],
    [new ErrorEvent('error', {}), 'error:Unknown error', '[GlobalError]'],
    [rejection(new Error('lost')), 'error:lost', '[UnhandledRejection]'],
    [rejection('plain text'), 'error:plain text', '[UnhandledRejection]'],
    [rejection({ code: 7 }), 'error:An unexpected error occurred', '[UnhandledRejection]'],
  ])('reports %#', (event, toast, tag) => {
    window.dispatchEvent(event);
    expect(messages()).toEqual([toast]);
    expect(console.error).toHaveBeenCalledWith(tag, expect.anything());
  });

  it.each([
    'ResizeObserver loop completed with undelivered notifications.',
    'Loading chunk 7 failed.',
    'NetworkError when attempting to fetch resource.',
    'Script error.',
  ])('ignores "%s"', (message) => {
    window.dispatchEvent(new ErrorEvent('error', { message }));
    window.dispatchEvent(rejection(new Error(message)));
    expect(messages()).toEqual([]);
    expect(console.error).not.toHaveBeenCalled();
  });

  it('shortens long messages to 117 characters and "..."', () => {
    const long = 'x'.repeat(200);
    window.dispatchEvent(new ErrorEvent('error', { message: long }));
    const shown = useToastStore.getState().toasts[0].message;
    expect(shown).toHaveLength(120);
    expect(shown.endsWith('...')).toBe(true);
    expect(shortenMessage('y'.repeat(120))).toBe('y'.repeat(120));
    expect(shortenMessage('y'.repeat(121))).toBe(`${'y'.repeat(117)}...`);
  });

  it('leaves the event to its default handling', () => {
    const event = new ErrorEvent('error', { message: 'boom', cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });
});
