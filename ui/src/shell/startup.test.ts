import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../tests/support/fake-host';

afterEach(removeFakeHost);

async function start() {
  vi.resetModules();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'info').mockImplementation(() => {});
  const { startApp } = await import('./startup');
  startApp();
}

function pressCtrlShiftI(): KeyboardEvent {
  // A non-Latin layout still reports the physical key code.
  const event = new KeyboardEvent('keydown', { code: 'KeyI', key: 'Ш', ctrlKey: true, shiftKey: true, cancelable: true });
  document.dispatchEvent(event);
  return event;
}

describe('start-up', () => {
  it('writes the version line', async () => {
    await start();
    expect(console.log).toHaveBeenCalledWith(expect.stringMatching(/^\[Tapquarry\] v1\.6\.32 \| .+ \| API: .+\/api$/));
  });

  it('opens the developer tools with Ctrl+Shift+I inside the host only', async () => {
    await start();
    expect(pressCtrlShiftI().defaultPrevented).toBe(false);

    const host = installFakeHost();
    await start();
    expect(pressCtrlShiftI().defaultPrevented).toBe(true);
    expect(host.calls.map((c) => c.command)).toContain('open_devtools');
  });
});

describe('look before the first screen', () => {
  it('applies the stored theme and text size when the start-up steps return', async () => {
    localStorage.setItem('tapquarry-theme', JSON.stringify({ state: { selected: 'arcade', unlockedExtras: [] }, version: 0 }));
    localStorage.setItem('tq-text-scale', 'big');
    await start();
    const root = document.documentElement;
    expect(root.getAttribute('data-theme')).toBe('arcade');
    expect(root.style.getPropertyValue('--theme-accent')).toBe('#ff3eb5');
    expect(root.style.fontSize).toBe('18.4px');
    localStorage.clear();
  });
});
