// Run from ui/ (its node_modules): npx vitest run --config ../bench/games/vitest.config.mjs --root .
export default {
  test: {
    environment: 'node',
    include: ['../bench/games/*.perf.ts'],
    testTimeout: 3_600_000,
    hookTimeout: 120_000,
  },
};
