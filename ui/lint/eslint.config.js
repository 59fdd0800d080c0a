// ESLint over the web UI (TypeScript + React) and the games kit (browser JavaScript).
// Run from the repository root: `make test` does, or `node ui/lint/node_modules/eslint/bin/eslint.js -c ui/lint/eslint.config.js`.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['**/node_modules/**', '**/dist/**', 'ui/test-results/**'] },
  {
    files: ['ui/**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // A leading underscore marks a parameter that a signature needs and the body does not.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Reported, not failed: the views' "reset, then fetch" effects are the common case it flags.
      'react-hooks/set-state-in-effect': 'warn',
    },
  },
  {
    // The shared pieces every game bundle loads; picked up as soon as the folder exists.
    files: ['games/kit/**/*.js'],
    extends: [js.configs.recommended],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
);
