import { describe, expect, it, vi } from 'vitest';
import { DICTIONARY } from './dictionary';

async function freshStore(stored: string | null) {
  vi.resetModules();
  localStorage.clear();
  if (stored !== null) localStorage.setItem('bv_locale', stored);
  return import('./locale-store');
}

describe('localisation', () => {
  it.each([
    [null, 'common.loading', 'Loading...'],
    ['', 'nav.games', 'Games'],
    ['ru', 'nav.games', 'Игры'],
    ['de', 'nav.games', 'nav.games'],
    ['en', 'no.such.key', 'no.such.key'],
    ['ru', 'no.such.key', 'no.such.key'],
    ['en', 'constructor', 'constructor'],
  ])('stored %j: %s → %s', async (stored, key, expected) => {
    const { t } = await freshStore(stored);
    expect(t(key)).toBe(expected);
  });

  it('stores the chosen language and hands screens a new text function', async () => {
    const { useLocaleStore, t } = await freshStore(null);
    const before = useLocaleStore.getState().t;
    useLocaleStore.getState().setLocale('ru');
    expect(localStorage.getItem('bv_locale')).toBe('ru');
    expect(useLocaleStore.getState().t).not.toBe(before);
    expect(t('dash.logout')).toBe('Выйти');
  });

  it('has both languages for every key, and placeholders survive translation', () => {
    for (const [key, entry] of Object.entries(DICTIONARY)) {
      expect(entry.en, key).toBeTruthy();
      expect(entry.ru, key).toBeTruthy();
      for (const ph of ['{hours}', '{current}']) expect(entry.ru.includes(ph), key).toBe(entry.en.includes(ph));
    }
    expect(DICTIONARY['leaders.payouts.subtitle'].en.replace('{hours}', '150')).toBe('You made the top! Reward: +150 hours');
  });
});
