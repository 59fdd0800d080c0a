// Run from ui/ (its node_modules): npx vitest run --config ../bench/game-install/vitest.config.mjs --root .
export default {
  test: {
    environment: 'node',
    include: ['../bench/game-install/*.bench.ts'],
    testTimeout: 300_000,
  },
};
