export type { Entry, Locale } from './dictionary';
export { DICTIONARY } from './dictionary';
export type { TextFn } from './locale-store';
export { LS_LOCALE, t, translate, useLocale, useLocaleStore, useT } from './locale-store';
export { fill, formatFixedIn, formatNumberIn, numberLocale } from './formats';
