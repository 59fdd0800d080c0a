import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../auth-store';
import type { AuthUser } from '../types';
import { MinerAddressForm } from './miner-address-form';
import { WalletConfirmScreen } from './wallet-confirm-screen';
import { WalletNameForm } from './wallet-name-form';

const ADDR = `0:${'d'.repeat(64)}`;
const LINK = 'https://link.test/deeplinks/wallet/set-mining-keys?payload=eyJkYXRhIjoiIn0=';
const user = (over: Partial<AuthUser> = {}): AuthUser => ({
  walletName: 'demo',
  minerAddress: ADDR,
  miningKeys: { public: 'a'.repeat(64), secret: 'b'.repeat(64), deep_link: LINK },
  isAuthorized: false,
  activatedAt: null,
  ...over,
});

const realInitiateAuth = useAuthStore.getState().initiateAuth;
let root: Root;
let container: HTMLDivElement;

function render(component: () => React.ReactElement | null) {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(createElement(component)));
}

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  act(() => {
    setter?.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const button = (label: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent?.includes(label)) as HTMLButtonElement;

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  localStorage.clear();
  useAuthStore.setState({ step: 'idle', user: null, error: null, loading: false, isReconfirm: false });
});
afterEach(async () => {
  // Lets the QR code's on-demand encoder land inside act.
  await act(async () => {});
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

describe('wallet-name form', () => {
  it('signs in with the trimmed, lower-case name and disables both buttons while empty', () => {
    const initiateAuth = vi.fn(async () => user().miningKeys!);
    useAuthStore.setState({ initiateAuth });
    render(WalletNameForm);
    expect(button('Start Mining').disabled).toBe(true);
    expect(button('Play without mining').disabled).toBe(true);
    type(container.querySelector('input') as HTMLInputElement, '  Demo ');
    act(() => button('Start Mining').click());
    expect(initiateAuth).toHaveBeenCalledWith('demo');
  });

  it('shows "Connecting..." and locks the field while loading', () => {
    useAuthStore.setState({ loading: true });
    localStorage.setItem('lastWalletName', 'alice');
    render(WalletNameForm);
    expect((container.querySelector('input') as HTMLInputElement).value).toBe('alice');
    expect((container.querySelector('input') as HTMLInputElement).disabled).toBe(true);
    expect(button('Connecting...').disabled).toBe(true);
  });

  it('on a page without WebCrypto says a secure connection is needed and offers only play', async () => {
    vi.stubGlobal('crypto', { getRandomValues: crypto.getRandomValues.bind(crypto) });
    try {
      render(WalletNameForm);
      type(container.querySelector('input') as HTMLInputElement, 'demo');
      expect(container.querySelector('[data-notice="secure-connection"]')?.textContent).toContain('Secure connection needed');
      expect(button('Start Mining').disabled).toBe(true);
      expect(button('Play without mining').disabled).toBe(false);
      // Reached another way, sign-in still stops before any key is made.
      await expect(realInitiateAuth('demo')).rejects.toThrow('needs a secure connection');
      expect(useAuthStore.getState()).toMatchObject({ step: 'idle', user: null });
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('miner-address form', () => {
  it('accepts only an address of the right form, trimmed', () => {
    const setMinerAddress = vi.fn();
    useAuthStore.setState({ user: user({ minerAddress: '' }), setMinerAddress });
    render(MinerAddressForm);
    expect(container.textContent).toContain('Wallet: demo');
    const input = container.querySelector('input') as HTMLInputElement;
    expect(document.activeElement).toBe(input);
    type(input, '0:1234');
    expect(button('Continue').disabled).toBe(true);
    act(() => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    expect(container.textContent).toContain('Enter a valid address: 0:followed by 64 hex characters');
    type(input, `  ${ADDR} `);
    expect(container.textContent).not.toContain('Enter a valid address');
    expect(container.textContent).toContain('✓ Valid address format');
    act(() => button('Continue').click());
    expect(setMinerAddress).toHaveBeenCalledWith(ADDR);
  });
});

describe('wallet confirmation screen', () => {
  it('confirms once when the page becomes visible again', () => {
    const skipConfirmation = vi.fn(async () => {});
    useAuthStore.setState({ step: 'awaiting_wallet_confirm', user: user(), skipConfirmation });
    render(WalletConfirmScreen);
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
      document.dispatchEvent(new Event('visibilitychange'));
    });
    expect(skipConfirmation).toHaveBeenCalledTimes(1);
    expect(container.textContent).toContain('Step 2 of 2');
  });

  it('copies the link and says so for 2.5 s', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    useAuthStore.setState({ step: 'awaiting_wallet_confirm', user: user() });
    render(WalletConfirmScreen);
    await act(async () => button('Copy link').click());
    expect(writeText).toHaveBeenCalledWith(LINK);
    expect(button('✓ Copied')).toBeTruthy();
    act(() => vi.advanceTimersByTime(2500));
    expect(button('Copy link')).toBeTruthy();
  });

  it('draws the link as a QR code and offers "Back" when re-confirming', async () => {
    const cancelReconfirm = vi.fn();
    useAuthStore.setState({ step: 'awaiting_wallet_confirm', user: user(), isReconfirm: true, cancelReconfirm });
    render(WalletConfirmScreen);
    for (let i = 0; i < 100 && !container.querySelector('svg.si-qr'); i += 1) {
      await act(async () => new Promise((r) => setTimeout(r, 10)));
    }
    const svg = container.querySelector('svg.si-qr') as SVGElement;
    expect(svg.getAttribute('width')).toBe('200');
    expect(svg.getAttribute('viewBox')).toBe(`0 0 ${svg.dataset.modules} ${svg.dataset.modules}`);
    expect(container.textContent).toContain('Re-confirm');
    act(() => button('← Back').click());
    expect(cancelReconfirm).toHaveBeenCalled();
  });
});
