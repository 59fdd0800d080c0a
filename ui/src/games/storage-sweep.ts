// Removing a game also removes the game's own saved data from local storage: every key that names the
// game, except the keys the application itself owns.
export const PROTECTED_KEY_PREFIXES: readonly string[] = [
  'tapquarry-',
  'mining-app-',
  'analytics_',
  'fortune_',
  'lastWalletName',
  'musicEnabled',
  'appid_',
  'ph_',
  '_gcl',
  'tq:',
];

export function sweepGameKeys(id: string): void {
  try {
    const needle = id.toLowerCase();
    const doomed: string[] = [];
    for (let i = 0; i < localStorage.length; i += 1) {
      const key = localStorage.key(i);
      if (key === null || PROTECTED_KEY_PREFIXES.some((prefix) => key.startsWith(prefix))) continue;
      if (key.toLowerCase().includes(needle)) doomed.push(key);
    }
    for (const key of doomed) localStorage.removeItem(key);
  } catch {
    // the sweep is a courtesy; a storage that refuses it keeps the keys
  }
}
