import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render } from '../../../tests/support/render';
import { applyEffectiveTheme, applyTheme, colourChannels, initMultiTabThemeSync } from './apply-theme';
import { GiftModal } from './gift-modal';
import { LS_GIFT_SEEN, useGiftStore } from './gift-store';
import { SkinsPanel, skinsFooterText } from './skins-panel';
import { LS_THEME, PREVIEW_MS, getEffectiveTheme, useThemeStore } from '../../base/theme/theme-store';
import { subscribeEffectiveTheme } from './theme-boot';
import { preloadThemeFonts } from './theme-fonts';
import { getTheme, type ThemeDefinition } from '../../base/theme/theme-table';
import { isUnlocked } from '../../base/theme/unlock';

vi.mock('canvas-confetti', () => ({ default: vi.fn() }));
vi.mock('../../base/sound-engine', () => ({ SoundEngine: { play: vi.fn() } }));

const root = document.documentElement;
const reset = { selected: 'classic', previewing: null, streak: 0, whitelist: false, unlockedExtras: [] };

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  useThemeStore.getState().stopPreview();
  useThemeStore.setState(reset);
  useGiftStore.setState({ isOpen: false, giftThemeId: null });
});
afterEach(() => vi.useRealTimers());

describe('unlock rule', () => {
  it.each([
    ['ghibli', 7, false, [], true],
    ['cyber', 7, false, [], false],
    ['vapor', 28, false, [], true],
    ['steam', 1000, false, [], false],
    ['steam', 0, true, [], true],
    ['steam', 0, false, ['steam'], true],
    ['cyber', 0, false, ['cyber'], true],
    ['arcade', 0, false, [], true],
    ['nonexistent', 1000, false, [], false],
  ])('%s at streak %i (whitelist %s, extras %j) → %s', (id, streak, whitelist, extras, expected) => {
    expect(isUnlocked(id, streak, whitelist, extras)).toBe(expected);
  });

  it.each([
    [{ streak: 7, whitelist: false, unlockedExtras: [] }, 'Next: Cyberpunk - 7/14'],
    [{ streak: 0, whitelist: false, unlockedExtras: [] }, 'Next: Ghibli - 0/7'],
    [{ streak: 3, whitelist: false, unlockedExtras: ['ghibli'] }, 'Next: Cyberpunk - 3/14'],
    [{ streak: 40, whitelist: false, unlockedExtras: [] }, 'All streak skins unlocked. Tap a swatch to apply.'],
    [{ streak: 0, whitelist: true, unlockedExtras: [] }, '* Whitelist - all skins unlocked. Tap a swatch to apply.'],
  ])('footer for %j', (ctx, text) => {
    expect(skinsFooterText(ctx)).toBe(text);
  });

  it('shows classic while a stored selection is locked, and keeps the selection', () => {
    useThemeStore.setState({ selected: 'pop', streak: 20 });
    expect(getEffectiveTheme().id).toBe('classic');
    expect(JSON.parse(localStorage.getItem(LS_THEME) ?? '{}').state.selected).toBe('pop');
    useThemeStore.getState().setStreak(21);
    expect(getEffectiveTheme().id).toBe('pop');
  });
});

describe('preview', () => {
  it('returns to the selected theme after 8 s, and a subscriber (the game runner) sees both changes', () => {
    useThemeStore.setState({ selected: 'ghibli', streak: 7 });
    const seen: string[] = [];
    const stop = subscribeEffectiveTheme((theme) => seen.push(theme.id));
    useThemeStore.getState().startPreview('vapor');
    vi.advanceTimersByTime(PREVIEW_MS - 1);
    expect(getEffectiveTheme().id).toBe('vapor');
    vi.advanceTimersByTime(1);
    expect(getEffectiveTheme().id).toBe('ghibli');
    expect(seen).toEqual(['vapor', 'ghibli']);
    stop();
  });

  it('a new preview restarts the 8 s, and setTheme cancels it', () => {
    const store = useThemeStore.getState();
    store.startPreview('cyber');
    vi.advanceTimersByTime(5000);
    store.startPreview('pop');
    vi.advanceTimersByTime(5000);
    expect(useThemeStore.getState().previewing).toBe('pop');
    store.setTheme('arcade');
    expect(useThemeStore.getState().previewing).toBeNull();
    store.startPreview('cyber');
    store.setTheme('classic');
    vi.advanceTimersByTime(PREVIEW_MS);
    expect(useThemeStore.getState()).toMatchObject({ selected: 'classic', previewing: null });
  });
});

describe('applying a theme', () => {
  it('sets every variable and the data-theme attribute', () => {
    useThemeStore.setState({ selected: 'pop', streak: 21 });
    applyEffectiveTheme();
    const css = (name: string) => root.style.getPropertyValue(name);
    expect(root.getAttribute('data-theme')).toBe('pop');
    expect(css('--theme-accent')).toBe('#b8f135');
    expect(css('--theme-accent-text')).toBe('#2f5500');
    expect(css('--theme-radius-lg')).toBe('26px');
    expect(css('--tq-accent-rgb')).toBe('184, 241, 53');

    useThemeStore.getState().setTheme('classic');
    applyEffectiveTheme();
    // Without its own text accent or overlay the theme falls back to the accent and "5 4 5".
    expect(css('--theme-accent-text')).toBe('#BEFF06');
    expect(css('--tq-bg-overlay-rgb')).toBe('5 4 5');
    expect(css('--theme-bg')).toContain('#131318');
  });

  it('turns transitions off for the frames of a switch only, also when switches follow each other', () => {
    const el = document.createElement('div');
    const theme = (id: string) => getTheme(id) as ThemeDefinition;
    const switching = () => el.hasAttribute('data-theme-switching');
    const frame = () => vi.advanceTimersByTime(16);
    applyTheme(theme('classic'), el);
    expect(switching()).toBe(false);
    applyTheme(theme('pop'), el);
    frame();
    expect(switching()).toBe(true);
    frame();
    expect(switching()).toBe(false);
    applyTheme(theme('pop'), el);
    expect(switching()).toBe(false);

    applyTheme(theme('cyber'), el);
    frame();
    applyTheme(theme('vapor'), el);
    frame();
    expect(switching()).toBe(true);
    frame();
    expect(switching()).toBe(false);
    expect(el.getAttribute('data-theme')).toBe('vapor');
  });

  it('preloads the faces of the families a theme names, once', () => {
    const face = (family: string, status: FontFaceLoadStatus) => ({ family, status, load: vi.fn(async () => {}) });
    const faces = [face('"Lora"', 'unloaded'), face('Playfair Display', 'loaded'), face('Nunito', 'unloaded'), face("'JetBrains Mono'", 'unloaded')];
    const fonts = { forEach: (each: (f: (typeof faces)[number]) => void) => faces.forEach(each) } as unknown as FontFaceSet;
    preloadThemeFonts(getTheme('steam') as ThemeDefinition, fonts);
    expect(faces.map((f) => f.load.mock.calls.length)).toEqual([1, 0, 0, 1]);
  });

  it.each([
    ['#BEFF06', '190, 255, 6'],
    ['#fa0', '255, 170, 0'],
    ['rgba(12, 34, 56, 0.5)', '12, 34, 56'],
    ['rgb(1 2 3)', '1, 2, 3'],
    ['hsl(10, 20%, 30%)', '190, 255, 6'],
    ['#12345', '190, 255, 6'],
  ])('channels of %s', (colour, channels) => {
    expect(colourChannels(colour)).toBe(channels);
  });
});

describe('another window of the profile', () => {
  const storageEvent = (newValue: string) =>
    window.dispatchEvent(new StorageEvent('storage', { key: LS_THEME, newValue }));

  it('follows its choice, cancels our preview and redraws', () => {
    initMultiTabThemeSync();
    useThemeStore.setState({ streak: 30 });
    useThemeStore.getState().startPreview('cyber');
    storageEvent(JSON.stringify({ state: { selected: 'vapor', unlockedExtras: [] }, version: 0 }));
    expect(useThemeStore.getState()).toMatchObject({ selected: 'vapor', previewing: null });
    expect(root.getAttribute('data-theme')).toBe('vapor');
    // The cancelled preview timer must not fire later.
    useThemeStore.setState({ previewing: 'pop' });
    vi.advanceTimersByTime(PREVIEW_MS);
    expect(useThemeStore.getState().previewing).toBe('pop');
  });

  it('keeps a skin the other window granted: our older unlock list is never written back over it', () => {
    initMultiTabThemeSync();
    storageEvent(JSON.stringify({ state: { selected: 'classic', unlockedExtras: ['steam'] }, version: 0 }));
    expect(useThemeStore.getState().unlockedExtras).toEqual(['steam']);
    useThemeStore.getState().unlockTheme('arcade'); // our own grant, written after theirs
    const stored = JSON.parse(localStorage.getItem(LS_THEME) ?? '{}') as { state: { unlockedExtras: string[] } };
    expect(stored.state.unlockedExtras).toEqual(['steam', 'arcade']);
    storageEvent(JSON.stringify({ state: { selected: 'steam', unlockedExtras: ['steam'] }, version: 0 }));
    expect(useThemeStore.getState()).toMatchObject({ selected: 'steam', unlockedExtras: ['steam', 'arcade'] });
  });

  it('a stored state of the wrong shape loads as the defaults, and the unlock check works', async () => {
    localStorage.setItem(LS_THEME, JSON.stringify({ state: { selected: 7, unlockedExtras: null }, version: 0 }));
    await useThemeStore.persist.rehydrate();
    expect(useThemeStore.getState()).toMatchObject({ selected: 'classic', unlockedExtras: [] });
    expect(() => getEffectiveTheme()).not.toThrow();
    initMultiTabThemeSync();
    storageEvent(JSON.stringify({ state: { selected: 'classic', unlockedExtras: null }, version: 0 }));
    expect(useThemeStore.getState().unlockedExtras).toEqual([]);
  });

  it('ignores unreadable values and other keys', () => {
    initMultiTabThemeSync();
    storageEvent('{not json');
    storageEvent(JSON.stringify({ state: { selected: 42 } }));
    window.dispatchEvent(new StorageEvent('storage', { key: 'other', newValue: '{"state":{"selected":"pop"}}' }));
    expect(useThemeStore.getState().selected).toBe('classic');
  });
});

describe('skins panel', () => {
  it('selects unlocked skins, previews locked ones and ends the preview on leave', () => {
    useThemeStore.setState({ streak: 7 });
    const view = render(createElement(SkinsPanel));
    expect(view.get('.skins-count').textContent).toBe('4/8 unlocked');
    expect(view.button('Cyberpunk skin').title).toBe('Cyberpunk - tap to preview (8s)');
    expect(view.button('Ghibli skin').title).toBe('Ghibli - tap to apply');

    view.click(view.button('Ghibli skin'));
    expect(useThemeStore.getState().selected).toBe('ghibli');
    view.click(view.button('Cyberpunk skin'));
    expect(useThemeStore.getState()).toMatchObject({ selected: 'ghibli', previewing: 'cyber' });
    expect(view.get('.skins-current-state').textContent).toBe('Trying on');
    view.click(view.button('Ghibli skin'));
    expect(useThemeStore.getState().previewing).toBeNull();

    view.click(view.button('Steampunk skin'));
    view.unmount();
    expect(useThemeStore.getState().previewing).toBeNull();
  });

  it('lets a granted extra be selected whatever the streak', () => {
    useThemeStore.setState({ streak: 0, unlockedExtras: ['vapor'] });
    const view = render(createElement(SkinsPanel));
    view.click(view.button('Vaporwave skin'));
    expect(useThemeStore.getState()).toMatchObject({ selected: 'vapor', previewing: null });
    expect(getEffectiveTheme().id).toBe('vapor');
    view.unmount();
  });
});

describe('gift modal', () => {
  it.each([
    ['Apply now', 'arcade'],
    ["Later — I'll find it in Skins", 'classic'],
  ])('"%s" unlocks the gift, stores the seen marker and leaves %s selected', (label, selected) => {
    const view = render(createElement(GiftModal));
    expect(useGiftStore.getState().shouldShowGift()).toBe(true);
    act(() => useGiftStore.getState().open('arcade'));
    expect(view.get('.gift-name').textContent).toBe('Arcade');
    view.click(view.button(label));
    expect(useThemeStore.getState()).toMatchObject({ selected, unlockedExtras: ['arcade'] });
    expect(localStorage.getItem(LS_GIFT_SEEN)).toBe('1');
    expect(useGiftStore.getState()).toMatchObject({ isOpen: false, giftThemeId: null });
    expect(useGiftStore.getState().shouldShowGift()).toBe(false);
    expect(view.host.innerHTML).toBe('');
    view.unmount();
  });

  it('does not show for an unknown theme, and counts unreadable storage as seen', () => {
    const view = render(createElement(GiftModal));
    act(() => useGiftStore.getState().open('nope'));
    expect(view.host.innerHTML).toBe('');
    view.unmount();
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(useGiftStore.getState().shouldShowGift()).toBe(false);
  });
});
