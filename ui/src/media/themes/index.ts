export { applyEffectiveTheme, applyTheme, colourChannels, initMultiTabThemeSync } from './apply-theme';
export { bootTheme, subscribeEffectiveTheme } from './theme-boot';
export { LS_GIFT_SEEN, useGiftStore } from './gift-store';
// The skins panel and the gift modal are not exported here: the shell loads them by path when first shown,
// and a re-export would pull them into the first screen's script.
