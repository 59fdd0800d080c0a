import { IDBFactory } from 'fake-indexeddb';
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../tests/support/fake-host';

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

async function until(check: () => boolean): Promise<void> {
  for (let i = 0; i < 100 && !check(); i++) {
    await act(async () => new Promise((r) => setTimeout(r, 5)));
  }
  expect(check()).toBe(true);
}
afterEach(removeFakeHost);

async function mount() {
  vi.resetModules();
  const { App } = await import('./app');
  const container = document.createElement('div');
  const root = createRoot(container);
  await act(async () => root.render(createElement(App)));
  return { container, root };
}

describe('root component', () => {
  it('tells the host once that the window is ready and lands on sign-in', async () => {
    const host = installFakeHost();
    const first = await mount();
    act(() => first.root.unmount());
    // Mounting again in the same page (StrictMode does this in development) sends nothing more.
    const { App } = await import('./app');
    const container = document.createElement('div');
    const root = createRoot(container);
    await act(async () => root.render(createElement(App)));
    expect(host.calls.filter((c) => c.command === 'window_ready')).toHaveLength(1);
    await until(() => container.querySelector('[data-screen="sign-in"]') !== null);
    act(() => root.unmount());
    // The first import of the whole app is slow on a busy machine.
  }, 20_000);

  it('makes the audio context at the first user input, not at start', async () => {
    const made = vi.fn();
    vi.stubGlobal(
      'AudioContext',
      class {
        state = 'suspended';
        currentTime = 0;
        destination = {};
        constructor() {
          made();
        }
        createGain = () => ({ gain: { value: 1 }, connect() {} });
        createDynamicsCompressor = () => ({
          threshold: { value: 0 },
          ratio: { value: 0 },
          attack: { value: 0 },
          release: { value: 0 },
          connect() {},
        });
        resume = () => Promise.resolve();
        suspend = () => Promise.resolve();
      },
    );
    const { root } = await mount();
    expect(made).not.toHaveBeenCalled();
    act(() => document.dispatchEvent(new Event('pointerdown')));
    expect(made).toHaveBeenCalledTimes(1);
    act(() => root.unmount());
    vi.unstubAllGlobals();
  }, 20_000);

  it('starts a play-only session from the sign-in form and shows the guest hub', async () => {
    localStorage.setItem('lastWalletName', 'Bob');
    localStorage.setItem('appid_migrated', '0x0000000000000000000000000000000000000000000000000000000000000007');
    const { container, root } = await mount();
    // No record for bob: restore finds nothing and the form is prefilled.
    await until(() => container.querySelector('input') !== null);
    const input = container.querySelector('input') as HTMLInputElement;
    expect(input.value).toBe('Bob');
    const play = [...container.querySelectorAll('button')].find((b) => b.textContent === 'Play without mining');
    await act(async () => play?.click());
    expect(container.textContent).toContain('Play Mode');
    expect(localStorage.getItem('playOnlyMode')).toBe('1');
    expect(localStorage.getItem('lastWalletName')).toBe('bob');
    act(() => root.unmount());
  });
});
