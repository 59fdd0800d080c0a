export type { TapquarryHost } from './host';
export { HOST_ORIGIN, getHost, invokeHost, isDesktopHost } from './host';
export {
  REWARD_TICK_EVENT,
  WINDOW_HIDDEN_EVENT,
  listenRewardTick,
  listenWindowHidden,
  startNativeRewardPoll,
  stopNativeRewardPoll,
  updateTrayStatus,
} from './bridge';
export type { Platform } from './platform';
export { MOBILE_APP_ORIGIN, detectPlatform, isHostOrigin, isMobile, isMobileAppOrigin } from './platform';
export { openExternal, playStoreFallback } from './open-external';
