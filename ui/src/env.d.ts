/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_APP_IDENTIFIER?: string;
  readonly VITE_APP_VERSION?: string;
  readonly VITE_SERVER_ORIGIN?: string;
  readonly VITE_GAMES_ORIGIN?: string;
  readonly VITE_MAINNET_ENDPOINT?: string;
  readonly VITE_BLOCK_MANAGER_ENDPOINT?: string;
  readonly VITE_ARCHIVE_ENDPOINT?: string;
  readonly VITE_WALLET_LINK_SERVICE?: string;
  readonly VITE_WALLET_ANDROID_APK?: string;
  readonly VITE_WALLET_GOOGLE_PLAY?: string;
  readonly VITE_ANALYTICS_KEY?: string;
  readonly VITE_ANALYTICS_HOST?: string;
  readonly VITE_TELEGRAM_BOT?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}

/** SHA-256 hex digests of the SDK files, keyed by file name; filled in at build time. */
declare const __QUILL_SDK_DIGESTS__: Record<string, string>;

declare module 'virtual:packaged-fonts.css';
