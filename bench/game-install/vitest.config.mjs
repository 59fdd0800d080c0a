import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'node',
    include: ['../bench/game-install/*.bench.ts'],
    testTimeout: 300_000,
  },
});
