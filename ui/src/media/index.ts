export type { FortuneCookieResult } from './fortune-cookie';
export { LS_FORTUNE_COOKIE_SHOWN, useFortuneCookieStore } from './fortune-cookie';
export * from './themes';
export * from './music';
