import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useGameLibraryStore } from '../game-library-store';
import { LS_INSTALLED_GAMES } from '../registry';
import { entryFor } from '../testing/bundles';
import type { GameCatalogEntry, GameDownload, InstalledGame } from '../types';
import { GameLibraryView } from './game-library-view';
import { formatBundleSize } from './featured-games';

let root: Root;
let container: HTMLDivElement;
const actions = { fetchCatalog: vi.fn(async () => {}), installGame: vi.fn(async () => {}), launchGame: vi.fn(async () => {}), removeGame: vi.fn(async () => {}) };

const card = (id: string) => container.querySelector<HTMLElement>(`[data-game-id="${id}"]`);
const buttonIn = (el: Element | null, label: string) =>
  [...(el?.querySelectorAll('button') ?? [])].find((b) => b.textContent?.includes(label)) as HTMLButtonElement | undefined;
const chip = (id: string) => container.querySelector<HTMLButtonElement>(`[data-filter="${id}"]`)!;

/** Records the entries as installed, from their own version unless another is given. */
function install(entries: GameCatalogEntry[], cachedVersion?: string) {
  const registry: Record<string, InstalledGame> = {};
  for (const e of entries) registry[e.id] = { manifest: e, cachedVersion: cachedVersion ?? e.version, installedAt: 1, lastPlayedAt: null };
  localStorage.setItem(LS_INSTALLED_GAMES, JSON.stringify(registry));
  return Object.values(registry);
}

function render(state: { catalog?: GameCatalogEntry[]; installed?: InstalledGame[]; download?: GameDownload | null; isLoadingCatalog?: boolean; catalogError?: string | null; launching?: string | null } = {}) {
  useGameLibraryStore.setState({ catalog: [], installed: [], download: null, launching: null, isLoadingCatalog: false, catalogError: null, ...actions, ...state });
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(createElement(GameLibraryView, { onOpenArcade: vi.fn() })));
}

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  localStorage.clear();
  Object.values(actions).forEach((a) => a.mockClear());
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

describe('game library view', () => {
  it('fetches the catalog each time it is shown and offers Retry after a failure', () => {
    render({ catalogError: 'HTTP 500' });
    expect(actions.fetchCatalog).toHaveBeenCalledTimes(1);
    expect(container.textContent).toContain('Failed to load games');
    act(() => buttonIn(container, 'Retry')!.click());
    expect(actions.fetchCatalog).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a spinner while the first catalog loads', { isLoadingCatalog: true }, '.game-library__spinner', ''],
    ['the empty notice when the catalog is empty', {}, '.game-library__notice', 'No games available yet'],
  ])('shows %s', (_, state, selector, text) => {
    render(state);
    expect(container.querySelector(selector)).not.toBeNull();
    expect(container.textContent).toContain(text);
  });

  it('counts installed games without the music pack and shows the arcade card under "installed" without a record', () => {
    const installed = install([entryFor('tile-merge'), entryFor('music-pack', { trackCount: 5 })]);
    render({ installed });
    expect(container.textContent).toContain('1 installed');
    act(() => chip('installed').click());
    expect(card('blade-rush')).not.toBeNull();
    expect(card('tile-merge')).not.toBeNull();
    expect(card('gem-swap')).toBeNull();
  });

  it('category filters read the catalog: before it has loaded they show no featured card', () => {
    render();
    act(() => chip('puzzle').click());
    expect(container.querySelectorAll('.game-card--featured')).toHaveLength(0);
    act(() => chip('cards').click());
    expect(card('card-table')).not.toBeNull(); // named by id, not by category
    act(() => chip('music').click());
    expect(container.textContent).not.toContain('★ Games');
    expect(container.textContent).toContain('♪ Music');
  });

  it.each<[string, Partial<{ installed: boolean; cachedVersion: string; download: GameDownload }>, string, string[]]>([
    ['install', {}, 'install', ['Install']],
    ['downloading', { download: { gameId: 'gem-swap', status: 'downloading', progress: 0.42 } }, 'downloading', ['Downloading...']],
    ['unpacking', { download: { gameId: 'gem-swap', status: 'unpacking', progress: 1 } }, 'downloading', ['Downloading...']],
    ['retry', { download: { gameId: 'gem-swap', status: 'error', progress: 0, error: 'x' } }, 'retry', ['Retry']],
    ['play', { installed: true, cachedVersion: '2.0.0' }, 'play', ['Play']],
    ['update', { installed: true, cachedVersion: '1.0.0' }, 'update', ['Update', 'Play anyway']],
    ['update after a failed update', { installed: true, cachedVersion: '1.0.0', download: { gameId: 'gem-swap', status: 'error', progress: 0, error: 'x' } }, 'update', ['Update', 'Play anyway']],
    ['play after a failed reinstall', { installed: true, cachedVersion: '2.0.0', download: { gameId: 'gem-swap', status: 'error', progress: 0, error: 'x' } }, 'play', ['Play']],
  ])('a featured card in state %s', (_, given, state, labels) => {
    const entry = entryFor('gem-swap', { version: '2.0.0', bundleSize: 3_670_016, categories: ['gem-swap'] });
    const installed = given.installed ? install([entry], given.cachedVersion) : [];
    render({ catalog: [entry], installed, download: given.download ?? null });
    const el = card('gem-swap')!;
    expect(el.dataset.state).toBe(state);
    expect([...el.querySelectorAll('.game-card__actions button')].map((b) => b.textContent)).toEqual(labels);
    expect(!!el.querySelector('.game-badge--new')).toBe(state === 'update');
    if (state === 'update') expect(el.querySelector('.game-badge--new')!.getAttribute('title')).toBe('New version 2.0.0 available');
    if (given.download?.status === 'downloading') expect(el.textContent).toContain('42%');
    if (given.download?.status === 'unpacking') expect(el.textContent).toContain('Unpacking...');
    if (state === 'install') expect(el.textContent).toContain('Gem-swap · 3.5 MB');
  });

  it.each([
    ['puzzle', 'music', '♪ Music'],
    ['music', 'all', '★ Games'],
  ])('the %s → %s chip scrolls to its section once the section shows', (from, to, heading) => {
    const scrolled: string[] = [];
    const original = Element.prototype.scrollIntoView;
    Element.prototype.scrollIntoView = function scrollIntoView(this: Element) {
      scrolled.push(this.querySelector('h2')?.textContent ?? '');
    };
    try {
      render({ catalog: [entryFor('gem-swap', { categories: ['puzzle'] })] });
      act(() => chip(from).click());
      act(() => chip(to).click());
      expect(scrolled.at(-1)).toBe(heading);
    } finally {
      Element.prototype.scrollIntoView = original;
    }
  });

  it('a Play waiting for its start says so and cannot be pressed again', () => {
    const entry = entryFor('tile-merge');
    render({ catalog: [entry], installed: install([entry]), launching: 'tile-merge' });
    const play = [...card('tile-merge')!.querySelectorAll('button')].find((b) => b.textContent === 'Starting…')!;
    expect(play.disabled).toBe(true);
  });

  it('arms the remove button for 3 s before it removes', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const installed = install([entryFor('tile-merge')]);
    render({ installed });
    const remove = () => card('tile-merge')!.querySelector<HTMLButtonElement>('.game-remove')!;
    act(() => remove().click());
    expect(remove().textContent).toBe('Tap to confirm');
    expect(remove().title).toBe('Tap again to remove');
    act(() => vi.advanceTimersByTime(3000));
    expect(remove().title).toBe('Remove game');
    act(() => remove().click());
    act(() => remove().click());
    expect(actions.removeGame).toHaveBeenCalledWith('tile-merge');
  });

  it('lists other installed games first, then other catalog entries, as generic cards', () => {
    const mine = entryFor('star-tap', { author: 'Tapquarry', bundleSize: 20_480 });
    const installed = install([mine]);
    const other = entryFor('space-run', { bundleSize: 900 });
    render({ catalog: [other, mine, entryFor('music-pack', { trackCount: 5 })], installed });
    const ids = [...container.querySelectorAll('.game-card--generic')].map((el) => (el as HTMLElement).dataset.gameId);
    expect(ids).toEqual(['star-tap', 'space-run']);
    expect(card('star-tap')!.textContent).toContain('Tapquarry · 20 KB');
    act(() => buttonIn(card('star-tap'), 'Play')!.click());
    expect(actions.launchGame).toHaveBeenCalledWith(mine);
    act(() => buttonIn(card('space-run'), 'Install')!.click());
    expect(actions.installGame).toHaveBeenCalledWith(other);
  });
});

describe('bundle sizes', () => {
  it.each([
    [1023, '1023 B'],
    [1024, '1 KB'],
    [105_472, '103 KB'],
    [1_048_576, '1.0 MB'],
    [3_670_016, '3.5 MB'],
  ])('%i bytes read %s', (bytes, text) => expect(formatBundleSize(bytes)).toBe(text));
  it.each([
    [1023, '1023 Б'],
    [105_472, '103 КБ'],
    [3_670_016, '3,5 МБ'],
  ])('%i bytes read %s in Russian', (bytes, text) => expect(formatBundleSize(bytes, 'ru')).toBe(text));
});
