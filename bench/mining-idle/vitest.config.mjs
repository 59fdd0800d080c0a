// Run from ui/ (its node_modules): npx vitest run --config ../bench/mining-idle/vitest.config.mjs --root .
export default {
  test: {
    environment: 'node',
    include: ['../bench/mining-idle/*.bench.ts'],
    testTimeout: 3_600_000,
    hookTimeout: 300_000,
  },
};
