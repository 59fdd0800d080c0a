import type { Plugin } from 'vite';
import { AFFIRMATIONS } from '../src/media/fortune-cookie/affirmations.ts';

/** The fortune cookie's lines as a data file beside the app, for pages and tools outside it. */
export function packagedFortuneCookie(): Plugin {
  return {
    name: 'tapquarry-packaged-fortune-cookie',
    apply: 'build',
    generateBundle() {
      this.emitFile({
        type: 'asset',
        fileName: 'data/fortune-cookie.json',
        source: `${JSON.stringify({ affirmations: AFFIRMATIONS }, null, 2)}\n`,
      });
    },
  };
}
