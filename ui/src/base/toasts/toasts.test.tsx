import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastStack, toast, useToastStore } from './index.ts';

beforeEach(() => {
  vi.useFakeTimers();
  useToastStore.getState().clear();
});
afterEach(() => vi.useRealTimers());

describe('toasts', () => {
  it('keeps the five newest of six', () => {
    for (let i = 1; i <= 6; i++) toast.info(`n${i}`);
    expect(useToastStore.getState().toasts.map((x) => x.message)).toEqual(['n2', 'n3', 'n4', 'n5', 'n6']);
    const ids = useToastStore.getState().toasts.map((x) => x.id);
    expect(new Set(ids).size).toBe(5);
    expect(ids[0]).toMatch(/^toast-\d+-\d+$/);
  });

  it('removes each toast 4 s after it was added', () => {
    toast.success('first');
    vi.advanceTimersByTime(2000);
    toast.error('second');
    vi.advanceTimersByTime(2000);
    expect(useToastStore.getState().toasts.map((x) => x.message)).toEqual(['second']);
    vi.advanceTimersByTime(2000);
    expect(useToastStore.getState().toasts).toEqual([]);
  });

  it('draws glyph, message and a dismiss button', () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    const host = document.createElement('div');
    const root = createRoot(host);
    act(() => root.render(createElement(ToastStack)));
    act(() => toast.warning('Careful'));
    expect(host.querySelector('.toast-glyph')?.textContent).toBe('!');
    expect(host.querySelector('.toast-message')?.textContent).toBe('Careful');
    act(() => (host.querySelector('[aria-label="Dismiss"]') as HTMLButtonElement).click());
    expect(useToastStore.getState().toasts).toEqual([]);
    act(() => root.unmount());
  });
});
