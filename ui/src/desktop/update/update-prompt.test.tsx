import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../../tests/support/fake-host';
import { useLocaleStore } from '../../base/i18n';
import { UpdateChecker } from './update-checker';
import { UpdatePrompt } from './update-prompt';
import { LS_UPDATE_DISMISSED, LS_UPDATE_SUPPRESSED } from './use-update-info';

const info = (over: Record<string, unknown> = {}) => ({
  deskapp: '1.6.33', apk: '1.6.33', web: '1.6.33', minSupported: '1.0.0', notes: '', ...over,
});

let root: Root | null = null;
let container: HTMLElement;

function makeChecker(platform: 'deskapp' | 'web' = 'deskapp', system: 'windows' | 'linux' = 'windows') {
  return new UpdateChecker({
    system: () => system,
    fetch: () => new Promise<Response>(() => {}),
    startTimer: () => {},
    stopTimer: () => {},
    platform: () => platform,
    apiBase: () => 'http://127.0.0.1:8787/api',
    openExternal: async () => {},
  });
}

async function show(checker: UpdateChecker) {
  if (root) act(() => root?.unmount());
  container = document.createElement('div');
  root = createRoot(container);
  await act(async () => root?.render(createElement(UpdatePrompt, { checker })));
}

const banner = () => container.querySelector('[role="status"]');
const dialog = () => container.querySelector('[role="alertdialog"]');
const button = (text: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent === text || b.getAttribute('aria-label') === text);

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  localStorage.clear();
  useLocaleStore.getState().setLocale('en');
});
afterEach(() => {
  if (root) act(() => root?.unmount());
  root = null;
  vi.restoreAllMocks();
});

describe('update prompt', () => {
  it('shows a banner that a dismissal hides until the server announces another version', async () => {
    const checker = makeChecker();
    checker.applyInfo(info());
    await show(checker);
    expect(banner()?.getAttribute('aria-label')).toBe('Update v1.6.33 available');
    expect(banner()?.textContent).toContain('v1.6.32 is outdated');
    expect(dialog()).toBeNull();

    act(() => button('Dismiss')?.click());
    expect(banner()).toBeNull();
    expect(localStorage.getItem(LS_UPDATE_DISMISSED)).toBe('1.6.33');

    act(() => checker.applyInfo(info({ deskapp: '1.6.34' })));
    expect(banner()?.getAttribute('aria-label')).toBe('Update v1.6.34 available');
  });

  it.each([
    ['the same version', info({ deskapp: '1.6.32' })],
    ['a fourth part only', info({ deskapp: '1.6.32.9' })],
  ])('shows nothing for %s', async (_name, doc) => {
    const checker = makeChecker();
    checker.applyInfo(doc);
    await show(checker);
    expect(container.innerHTML).toBe('');
  });

  it('blocks with a dialog below minSupported, even when banners are dismissed or switched off', async () => {
    localStorage.setItem(LS_UPDATE_DISMISSED, '1.7.0');
    localStorage.setItem(LS_UPDATE_SUPPRESSED, '1');
    const checker = makeChecker();
    checker.applyInfo(info({ deskapp: '1.7.0', minSupported: '1.7.0', notes: 'Faster sessions' }));
    await show(checker);
    expect(dialog()?.getAttribute('aria-label')).toBe('Update required');
    expect(dialog()?.textContent).toContain('Version v1.6.32 is no longer supported. Please update to continue.');
    expect(dialog()?.textContent).toContain('Faster sessions');
    expect(button('Dismiss')).toBeUndefined();

    act(() => checker.applyInfo(info({ deskapp: '1.7.0', minSupported: '1.0.0' })));
    await show(checker);
    expect(container.innerHTML).toBe('');
  });

  it('lists at most four notes and speaks Russian', async () => {
    const checker = makeChecker();
    checker.applyInfo(info({ notes: 'one | two | three | four | five' }));
    act(() => useLocaleStore.getState().setLocale('ru'));
    await show(checker);
    expect([...container.querySelectorAll('li')].map((li) => li.textContent)).toEqual(['one', 'two', 'three', 'four']);
    expect(banner()?.textContent).toContain('Что нового:');
    expect(button('Скачать')).toBeDefined();
  });

  it.each([
    ['windows', 'Once the installer downloads — close the app to run the update.', 'WINDOWS', true],
    ['linux', 'its signature (.minisig) beside it', 'LINUX', false],
  ] as const)('on %s, says what happens once the download was opened instead', async (system, text, label, quit) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const checker = makeChecker('deskapp', system);
    checker.applyInfo(info());
    await show(checker);
    expect(banner()?.textContent).toContain(label);
    await act(async () => button('Download')?.click());
    await vi.waitFor(() => expect(banner()?.textContent).toContain(text));
    expect(button('Quit & Install') !== undefined).toBe(quit);
  });

  it.each([
    ['en', 'The update was refused: it did not pass its checks'],
    ['ru', 'Обновление отклонено: оно не прошло проверку'],
  ] as const)('reports a refused release in %s, with nothing more to click', async (locale, text) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const host = installFakeHost();
    host.results.set('updater.check', { available: true, version: '1.6.33' });
    host.failing.set('updater.install', new Error('update refused: signature does not match the file'));
    const checker = makeChecker('deskapp', 'linux');
    checker.applyInfo(info());
    act(() => useLocaleStore.getState().setLocale(locale));
    await show(checker);
    await act(async () => (button('Download') ?? button('Скачать'))?.click());
    await vi.waitFor(() => expect(container.querySelector('[role="alert"]')?.textContent).toContain(text));
    expect(button('Download') ?? button('Скачать')).toBeUndefined();
    removeFakeHost();
  });
});
