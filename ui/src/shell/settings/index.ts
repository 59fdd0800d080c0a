export { SettingsScreen } from './settings-screen';
export type { TextScale } from './text-scale-store';
export { LS_TEXT_SCALE, TEXT_SCALES, bootTextScale, useTextScaleStore } from './text-scale-store';
export type { KeyTransferMode } from './key-transfer/key-transfer-dialog';
export { KeyTransferDialog } from './key-transfer/key-transfer-dialog';
