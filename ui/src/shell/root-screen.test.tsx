import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type AuthStep, useAuthStore } from '../account';
import { useBootStore } from './boot-store';
import { RootScreen } from './root-screen';

vi.mock('./hub', () => ({ HubShell: () => <div data-screen="hub" /> }));
vi.mock('../account/sign-in', () => ({
  WalletNameForm: () => <div data-screen="sign-in" />,
  MinerAddressForm: () => <div data-screen="miner-address" />,
  WalletConfirmScreen: () => <div data-screen="wallet-confirm" />,
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  root = createRoot(host);
});
afterEach(() => act(() => root.unmount()));

const screen = () => host.querySelector('[data-screen]')?.getAttribute('data-screen') ?? host.textContent;

describe('root screen', () => {
  it.each<[string, { migrationNeeded?: boolean; booting?: boolean; step: string }, string]>([
    ['migration first, whatever the rest', { migrationNeeded: true, booting: true, step: 'authorized' }, 'Mining Keys Update'],
    ['boot before the sign-in step', { booting: true, step: 'authorized' }, 'Loading...'],
    ['idle', { step: 'idle' }, 'sign-in'],
    ['generating keys', { step: 'generating_keys' }, 'Generating mining keys...'],
    ['needs the miner address', { step: 'needs_miner_address' }, 'miner-address'],
    ['awaiting the wallet', { step: 'awaiting_wallet_confirm' }, 'wallet-confirm'],
    ['authorised', { step: 'authorized' }, 'hub'],
    ['unknown step', { step: 'whatever' }, ''],
  ])('%s', async (_name, state, expected) => {
    useBootStore.setState({ migrationNeeded: state.migrationNeeded ?? false, booting: state.booting ?? false });
    useAuthStore.setState({ step: state.step as AuthStep });
    await act(async () => root.render(<RootScreen />));
    // The sign-in screens load on demand.
    for (let i = 0; i < 20 && !screen().includes(expected); i++) await act(() => new Promise((r) => setTimeout(r, 5)));
    expect(screen()).toContain(expected);
  });

  it('the error screen shows the message and "Try again" clears it', () => {
    const clearError = vi.fn();
    useBootStore.setState({ migrationNeeded: false, booting: false });
    useAuthStore.setState({ step: 'error', error: 'Wallet not found', clearError });
    act(() => root.render(<RootScreen />));
    expect(host.textContent).toContain('Error');
    expect(host.textContent).toContain('Wallet not found');
    act(() => host.querySelector('button')?.click());
    expect(clearError).toHaveBeenCalled();
  });
});
