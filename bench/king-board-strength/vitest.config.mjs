// Run from ui/ (its node_modules): npx vitest run --config ../bench/king-board-strength/vitest.config.mjs --root .
export default {
  test: {
    environment: 'node',
    include: ['../bench/king-board-strength/*.perf.ts'],
    testTimeout: 6 * 3_600_000,
  },
};
