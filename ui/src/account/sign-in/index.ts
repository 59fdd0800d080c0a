export { MinerAddressForm } from './miner-address-form';
export { useTorqReporter } from './use-torq-reporter';
export { WalletConfirmScreen } from './wallet-confirm-screen';
export { WalletNameForm } from './wallet-name-form';
export { QrCode } from './qr-code';
