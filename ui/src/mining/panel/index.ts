export type { MiningPanelProps } from './mining-panel';
export { MiningPanel } from './mining-panel';
export { TransactionsList } from './transactions-list';
export {
  DEFAULT_TAPS_PER_EPOCH,
  SESSIONS_PER_EPOCH,
  TAPS_PER_EPOCH_OPTIONS,
  getAutoTapIntervalMs,
  tapIntervalFor,
  useTapSettingsStore,
} from './tap-settings-store';
