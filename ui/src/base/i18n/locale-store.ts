import { create } from 'zustand';
import { safeGetItem, safeSetItem } from '../safe-storage';
import { DICTIONARY } from './dictionary';

export const LS_LOCALE = 'bv_locale';

/** Dictionary text of the key in the language, else the key itself: no fallback to the other language. */
export function translate(locale: string, key: string): string {
  // hasOwn: keys such as "constructor" must not reach the object's prototype.
  const entry = Object.hasOwn(DICTIONARY, key) ? DICTIONARY[key] : undefined;
  const text = entry && (locale === 'en' || locale === 'ru') ? entry[locale] : undefined;
  return typeof text === 'string' ? text : key;
}

export type TextFn = (key: string) => string;

interface LocaleState {
  /** Stored code, used unchanged; absent or empty means English. */
  locale: string;
  /** Rebuilt on every language change so that screens selecting it redraw. */
  t: TextFn;
  setLocale(code: string): void;
}

const textFor = (locale: string): TextFn => (key) => translate(locale, key);

function storedLocale(): string {
  return safeGetItem(LS_LOCALE) || 'en';
}

export const useLocaleStore = create<LocaleState>()((set) => {
  const locale = storedLocale();
  return {
    locale,
    t: textFor(locale),
    setLocale(code) {
      safeSetItem(LS_LOCALE, code);
      set({ locale: code, t: textFor(code) });
    },
  };
});

/** For code outside React. */
export function t(key: string): string {
  return useLocaleStore.getState().t(key);
}

export function useT(): TextFn {
  return useLocaleStore((s) => s.t);
}

/** The chosen language's code, for number formats. */
export function useLocale(): string {
  return useLocaleStore((s) => s.locale);
}
