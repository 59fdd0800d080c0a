import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it, vi } from 'vitest';
import { todayDateString } from './dates';
import { ErrorBoundary } from './error-boundary';

describe('ErrorBoundary', () => {
  it('shows the card with the message and draws the children again on "Try again"', () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    let fail = true;
    const Child = () => {
      if (fail) throw new Error('render exploded');
      return createElement('p', null, 'fine');
    };
    const container = document.createElement('div');
    const root = createRoot(container);
    act(() => root.render(createElement(ErrorBoundary, null, createElement(Child))));
    expect(container.textContent).toContain('Something went wrong');
    expect(container.textContent).toContain('render exploded');
    expect(error).toHaveBeenCalledWith('[ErrorBoundary]', expect.any(Error), expect.any(String));
    fail = false;
    act(() => container.querySelector('button')?.click());
    expect(container.textContent).toBe('fine');
    act(() => root.unmount());
  });
});

describe('todayDateString', () => {
  it('uses the UTC date', () => {
    expect(todayDateString(new Date('2026-12-31T23:30:00-02:00'))).toBe('2027-01-01');
  });
});
