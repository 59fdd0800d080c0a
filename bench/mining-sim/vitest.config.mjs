// Run from ui/ (its node_modules): npx vitest run --config ../bench/mining-sim/vitest.config.mjs --root .
export default {
  test: {
    environment: 'jsdom',
    include: ['../bench/mining-sim/*.sim.ts'],
    setupFiles: ['./vitest.setup.ts'],
    restoreMocks: true,
    testTimeout: 3_600_000,
  },
};
