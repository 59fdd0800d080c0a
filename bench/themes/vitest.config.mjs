// Run from ui/ (its node_modules): npx vitest run --config ../bench/themes/vitest.config.mjs --root .
export default {
  test: {
    environment: 'node',
    include: ['../bench/themes/*.bench-run.ts'],
    testTimeout: 300_000,
  },
};
