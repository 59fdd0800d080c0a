import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render } from '../../../tests/support/render';
import { checkTransferText, encodeTransferText, TRANSFER_PREFIX } from './key-transfer/transfer-text';
import { shortenValue } from './settings-screen';

const opened: string[] = [];
vi.mock('../../desktop', async (original) => ({
  ...(await original<typeof import('../../desktop')>()),
  openExternal: vi.fn(async (url: string) => {
    opened.push(url);
  }),
}));
vi.mock('./key-transfer/qr-decoder', () => ({ loadQrDecoder: async () => () => null }));
// The update checker's poll would take the stubbed network replies meant for the subscription.
vi.mock('../../desktop/update', async () => {
  const { useState } = await import('react');
  return {
    useUpdateInfo: () => {
      const [suppressed, setSuppressed] = useState(false);
      return { suppressed, setSuppressed };
    },
  };
});

const NOW = 1_800_000_000;
const KEYS = { walletName: 'alice', minerAddress: `0:${'ab'.repeat(32)}`, publicKey: 'p'.repeat(64), secretKey: 's'.repeat(64) };
const b64url = (text: string) => btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

beforeEach(() => {
  localStorage.clear();
  opened.length = 0;
  vi.resetModules();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function loadScreen() {
  const account = await import('../../account');
  const settings = await import('./index');
  const media = await import('../../media');
  const base = await import('../../base');
  const { useHoursStore } = await import('../../mining');
  useHoursStore.setState({ fetchBalance: vi.fn(async () => {}) });
  account.useAuthStore.setState({
    step: 'authorized',
    user: {
      walletName: 'alice',
      minerAddress: KEYS.minerAddress,
      miningKeys: { public: KEYS.publicKey, secret: KEYS.secretKey, deep_link: '' },
      isAuthorized: true,
      activatedAt: 1,
    },
  });
  return { ...account, ...settings, ...media, ...base };
}

describe('key-transfer text', () => {
  const withBody = (payload: object) => TRANSFER_PREFIX + b64url(JSON.stringify(payload));
  const full = { wallet: 'alice', miner: KEYS.minerAddress, pub: KEYS.publicKey, sec: KEYS.secretKey };

  it.each([
    ['round trip', encodeTransferText(KEYS, NOW), { ok: true, walletName: 'alice', timestamp: NOW }],
    ['created 60 s ago', encodeTransferText(KEYS, NOW - 60), { ok: true }],
    ['created 61 s ago', encodeTransferText(KEYS, NOW - 61), { ok: false, reason: 'expired' }],
    ['30 s in the future', encodeTransferText(KEYS, NOW + 30), { ok: true }],
    ['31 s in the future: a clock ahead, named as such', encodeTransferText(KEYS, NOW + 31), { ok: false, reason: 'clock_ahead' }],
    ['no prefix', b64url(JSON.stringify({ ...full, ts: NOW })), { ok: false, reason: 'wrong_prefix' }],
    ['not text', 42, { ok: false, reason: 'wrong_prefix' }],
    ['truncated body', encodeTransferText(KEYS, NOW).slice(0, 60), { ok: false, reason: 'malformed' }],
    ['not base64', `${TRANSFER_PREFIX}%%%`, { ok: false, reason: 'malformed' }],
    ['an array', withBody([1, 2]), { ok: false, reason: 'malformed' }],
    ['empty secret', withBody({ ...full, sec: '', ts: NOW }), { ok: false, reason: 'missing_field' }],
    ['ts as text', withBody({ ...full, ts: String(NOW) }), { ok: false, reason: 'missing_field' }],
  ])('%s', (_name, text, expected) => {
    expect(checkTransferText(text, NOW)).toMatchObject(expected);
  });
});

describe('settings screen', () => {
  it('shows names of 16 characters whole and longer ones shortened', () => {
    expect(shortenValue('a'.repeat(16))).toBe('a'.repeat(16));
    expect(shortenValue('abcdefgh-ijklmnopq')).toBe('abcdefgh…lmnopq');
  });

  it('"Huge" sets the root font size to 20.8 px and persists; the next start applies it', async () => {
    const { SettingsScreen, LS_TEXT_SCALE } = await loadScreen();
    const view = render(createElement(SettingsScreen));
    view.click(view.button('Huge'));
    expect(document.documentElement.style.fontSize).toBe('20.8px');
    expect(document.documentElement.getAttribute('data-tq-text-scale')).toBe('huge');
    expect(localStorage.getItem(LS_TEXT_SCALE)).toBe('huge');
    view.unmount();

    document.documentElement.style.fontSize = '';
    vi.resetModules();
    (await import('./index')).bootTextScale();
    expect(document.documentElement.style.fontSize).toBe('20.8px');
  });

  it('SFX starts off after a stored 0 and switching it on sets 0.7; Music shows what sounds and mutes it', async () => {
    localStorage.setItem('mining_app_sound_prefs', JSON.stringify({ sfxVolume: 0 }));
    const { SettingsScreen, SoundEngine } = await loadScreen();
    const { musicPlayer } = await import('../../media/music/music-player');
    const { notifyPlayingChange } = await import('../../media/music/music-switch');
    const view = render(createElement(SettingsScreen));
    const sfx = view.get('[role="switch"][aria-label="SFX"]');
    const music = view.get('[role="switch"][aria-label="Music"]');
    expect(sfx.getAttribute('aria-checked')).toBe('false');
    view.click(sfx);
    expect(SoundEngine.state.sfxVolume).toBe(0.7);
    expect(sfx.getAttribute('aria-checked')).toBe('true');

    // Music left on from an earlier session, but nothing sounds yet: the switch says so.
    expect(music.getAttribute('aria-checked')).toBe('false');
    const playing = vi.spyOn(musicPlayer, 'isMusicPlaying').mockReturnValue(true);
    act(() => notifyPlayingChange()); // started from the header or a card
    expect(music.getAttribute('aria-checked')).toBe('true');
    const mute = vi.spyOn(musicPlayer, 'setMusicMuted');
    view.click(music);
    expect(mute).toHaveBeenCalledWith(true);
    playing.mockRestore();
    mute.mockRestore();
    view.unmount();
  });

  it('subscription: 409 asks to wait, a later success opens the link and shows the ready message for 5 s', async () => {
    const replies = [
      new Response('{}', { status: 409 }),
      new Response(JSON.stringify({ deeplink: 'https://t.me/tapquarry_bot?start=abc' }), { status: 200 }),
      new Response(JSON.stringify({ deeplink: 'https://t.me/tapquarry_bot?start=def' }), { status: 200 }),
      new Response('{}', { status: 409 }),
    ];
    const fetchMock = vi.fn(async () => replies.shift() as Response);
    vi.stubGlobal('fetch', fetchMock);
    const { SettingsScreen } = await loadScreen();
    const view = render(createElement(SettingsScreen));
    view.click(view.button('Telegram'));
    const press = async () => {
      await act(async () => {
        view.get<HTMLButtonElement>('.settings-fold .btn-primary').click();
      });
    };
    await press();
    expect(fetchMock).toHaveBeenCalledWith(expect.stringMatching(/\/miner\/notify-token$/), expect.objectContaining({ method: 'POST', body: '{"wallet":"alice"}' }));
    expect(view.host.textContent).toContain('Wait a minute and try again');

    vi.useFakeTimers();
    await press();
    expect(opened).toEqual(['https://t.me/tapquarry_bot?start=abc']);
    expect(view.host.textContent).toContain('✓ Opening Telegram');
    expect(view.host.textContent).toContain('Link is valid for 10 minutes.');
    act(() => vi.advanceTimersByTime(5000));
    expect(view.host.textContent).not.toContain('✓ Opening Telegram');

    // A later "wait" answered within the 5 s of a success stays on screen.
    await press();
    act(() => vi.advanceTimersByTime(2000));
    await press();
    expect(view.host.textContent).toContain('Wait a minute and try again');
    act(() => vi.advanceTimersByTime(5000));
    expect(view.host.textContent).toContain('Wait a minute and try again');
    view.unmount();
  });

  it.each([
    [500, { error: 'db down' }, 'Subscription failed: db down'],
    [502, null, 'Subscription failed: HTTP 502'],
    [200, {}, 'Subscription failed: no_deeplink'],
  ])('subscription status %i shows its failure', async (status, body, text) => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(body ? JSON.stringify(body) : 'oops', { status })));
    const { SettingsScreen } = await loadScreen();
    const view = render(createElement(SettingsScreen));
    view.click(view.button('Telegram'));
    await act(async () => view.button('Subscribe in Telegram').click());
    expect(view.host.textContent).toContain(text);
    view.unmount();
  });
});

describe('key-transfer dialog', () => {
  it('camera refused → paste view; a wrong text shows its message, a good one imports the keys', async () => {
    vi.stubGlobal('navigator', {
      ...navigator,
      mediaDevices: { getUserMedia: vi.fn(async () => Promise.reject(new Error('Permission denied'))) },
    });
    const { SettingsScreen, useAuthStore } = await loadScreen();
    const setManualKeys = vi.fn(async (_json: string) => true);
    useAuthStore.setState({ setManualKeys });
    const view = render(createElement(SettingsScreen));
    await act(async () => view.button('Scan keys QR').click());
    expect(view.host.textContent).toContain('Camera not available: Permission denied. Use manual paste below.');
    const field = view.get<HTMLTextAreaElement>('textarea');
    expect(field.placeholder).toBe('bren-keys:v1:…');
    expect(view.button('Import').disabled).toBe(true);

    const type = (text: string) =>
      act(() => {
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set?.call(field, text);
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
    type('hello');
    view.click(view.button('Import'));
    expect(view.host.textContent).toContain('Not a Tapquarry QR. Check that you are scanning the right code.');

    type(encodeTransferText(KEYS, Math.floor(Date.now() / 1000) + 45));
    view.click(view.button('Import'));
    expect(view.host.textContent).toContain('clock is more than 30 seconds ahead');

    // An import that fails says so, never "Keys imported".
    setManualKeys.mockImplementationOnce(async () => {
      useAuthStore.setState({ error: 'Key import failed: offline' });
      return false;
    });
    type(encodeTransferText(KEYS, Math.floor(Date.now() / 1000)));
    await act(async () => view.button('Import').click());
    expect(view.host.textContent).toContain('Keys not imported: Key import failed: offline');
    expect(view.host.textContent).not.toContain('Keys imported');

    vi.useFakeTimers();
    type(`  ${encodeTransferText(KEYS, Math.floor(Date.now() / 1000))}\n`);
    await act(async () => view.button('Import').click());
    expect(JSON.parse(setManualKeys.mock.calls[1][0])).toEqual({
      wallet_address: 'alice',
      miner_address: KEYS.minerAddress,
      keys: { public: KEYS.publicKey, secret: KEYS.secretKey },
    });
    expect(view.host.textContent).toContain('Keys imported');
    act(() => vi.advanceTimersByTime(800));
    expect(view.host.querySelector('.kt-card')).toBeNull();
    view.unmount();
  });

  it('another wallet\'s code asks before switching to it; Cancel imports nothing', async () => {
    vi.stubGlobal('navigator', { ...navigator, mediaDevices: { getUserMedia: vi.fn(async () => Promise.reject(new Error('none'))) } });
    const { SettingsScreen, useAuthStore } = await loadScreen();
    const setManualKeys = vi.fn(async (_json: string) => true);
    useAuthStore.setState({ setManualKeys, user: { ...useAuthStore.getState().user!, walletName: 'bob' } });
    const view = render(createElement(SettingsScreen));
    await act(async () => view.button('Scan keys QR').click());
    const field = view.get<HTMLTextAreaElement>('textarea');
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set?.call(field, encodeTransferText(KEYS, Math.floor(Date.now() / 1000)));
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    view.click(view.button('Import'));
    expect(view.host.textContent).toContain('This code belongs to alice; you are signed in as bob.');
    expect(setManualKeys).not.toHaveBeenCalled();
    await act(async () => view.button('Switch to alice').click());
    expect(setManualKeys).toHaveBeenCalledOnce();
    view.unmount();
  });

  it('show mode: no keys for a guest; otherwise the countdown follows the wall clock and the code can be copied', async () => {
    vi.useFakeTimers();
    const { KeyTransferDialog, useAuthStore } = await loadScreen();
    const writeText = vi.fn(async (_text: string) => {});
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    const view = render(createElement(KeyTransferDialog, { mode: 'show', onClose: () => {} }));
    expect(view.host.textContent).toContain('Refreshes every 60s. 60s until refresh.');
    act(() => vi.advanceTimersByTime(59_000));
    expect(view.host.textContent).toContain('1s until refresh.');
    act(() => vi.advanceTimersByTime(1000));
    expect(view.host.textContent).toContain('60s until refresh.');
    // Asleep for 45 s: no tick ran, the wall clock moved on; the next tick shows what is left.
    act(() => vi.setSystemTime(Date.now() + 45_000));
    act(() => vi.advanceTimersByTime(1000));
    expect(view.host.textContent).toContain('14s until refresh.');
    await act(async () => view.button('Copy code').click());
    expect(String(writeText.mock.calls[0][0])).toMatch(/^bren-keys:v1:/);
    expect(view.host.textContent).toContain('✓ Copied');
    view.unmount();

    act(() => useAuthStore.setState({ user: { ...useAuthStore.getState().user!, minerAddress: '' } }));
    const guest = render(createElement(KeyTransferDialog, { mode: 'show', onClose: () => {} }));
    expect(guest.host.textContent).toContain('No keys to share');
    guest.unmount();
  });
});
