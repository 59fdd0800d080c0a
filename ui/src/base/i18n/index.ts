export type { Entry, Locale } from './dictionary';
export { DICTIONARY } from './dictionary';
export type { TextFn } from './locale-store';
export { LS_LOCALE, t, translate, useLocaleStore, useT } from './locale-store';
