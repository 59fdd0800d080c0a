/// <reference types="vitest/config" />
import { existsSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { packagedAudio } from './vite-plugins/packaged-audio.ts';
import { packagedFonts } from './vite-plugins/packaged-fonts.ts';
import { packagedFortuneCookie } from './vite-plugins/packaged-fortune-cookie.ts';

const uiDir = dirname(fileURLToPath(import.meta.url));
const repoDir = resolve(uiDir, '..');

// scripts/settings.sh exports VITE_* from the settings file; a bare `npm run build` reads the same file
// so that the devnet values apply without the wrapper.
// Last resort when no settings file is at hand: the devnet values.
const DEVNET_DEFAULTS: Record<string, string> = {
  APP_VERSION: '1.6.32',
  SERVER_ORIGIN: 'http://127.0.0.1:8787',
  MAINNET_ENDPOINT: 'http://127.0.0.1:8787',
  BLOCK_MANAGER_ENDPOINT: 'http://localhost:8787',
  ARCHIVE_ENDPOINT: 'http://127.0.0.1:8787',
  WALLET_LINK_SERVICE: 'http://127.0.0.1:8787',
  WALLET_ANDROID_APK: 'http://127.0.0.1:8787/download/bv-wallet.apk',
  WALLET_GOOGLE_PLAY: 'https://play.google.com/store/apps/details?id=net.brenvale.wallet',
  ANALYTICS_KEY: '',
  ANALYTICS_HOST: '',
  TELEGRAM_BOT: '@tapquarry_bot',
};

function applySettingsDefaults(): void {
  const file = process.env.TAPQUARRY_SETTINGS ?? resolve(repoDir, 'config/devnet.env');
  const values: Record<string, string> = { ...DEVNET_DEFAULTS };
  if (existsSync(file)) {
    for (const line of readFileSync(file, 'utf8').split('\n')) {
      const m = /^([A-Z_][A-Z0-9_]*)=(.*)$/.exec(line.trim());
      if (m) values[m[1]] = m[2];
    }
  }
  for (const [name, value] of Object.entries(values)) {
    const key = `VITE_${name}`;
    if (process.env[key] === undefined) process.env[key] = value;
  }
}

const SDK_FILES = ['quill_sdk.js', 'quill_sdk_bg.wasm'];

// Digests of the SDK files this version accepts. Without an SDK build they stay empty, so every
// load fails its integrity check instead of running unverified code; `vite build` refuses that.
function readSdkDigests(): Record<string, string> {
  const file = resolve(repoDir, 'sdk/dist/digests.json');
  if (!existsSync(file)) return {};
  const parsed: unknown = JSON.parse(readFileSync(file, 'utf8'));
  const out: Record<string, string> = {};
  if (parsed && typeof parsed === 'object') {
    for (const [name, value] of Object.entries(parsed)) {
      if (typeof value === 'string') out[name] = value.toLowerCase();
    }
  }
  return out;
}

applySettingsDefaults();

export default defineConfig(({ command }) => {
  const digests = readSdkDigests();
  const missing = SDK_FILES.filter((name) => !/^[0-9a-f]{64}$/.test(digests[name] ?? ''));
  if (command === 'build' && missing.length > 0) {
    throw new Error(`sdk/dist/digests.json has no digest for ${missing.join(', ')}: build the SDK first (target sdk_wasm)`);
  }
  return {
    plugins: [react(), packagedFonts(), packagedAudio(), packagedFortuneCookie()],
    define: {
      __QUILL_SDK_DIGESTS__: JSON.stringify(digests),
    },
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      target: 'es2022',
      assetsInlineLimit: 0,
    },
    test: {
      environment: 'jsdom',
      // The games' rules engines are plain modules beside their games; their tables run here too.
      include: ['src/**/*.test.{ts,tsx}', '../games/**/*.test.js'],
      setupFiles: ['./vitest.setup.ts'],
      restoreMocks: true,
    },
  };
});
