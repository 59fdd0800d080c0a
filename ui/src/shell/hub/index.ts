export type { ShellView } from './bottom-bar';
export { HubShell } from './hub-shell';
export { GiftModalSlot } from './slots';
