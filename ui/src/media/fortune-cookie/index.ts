export type { FortuneCookieResult } from './fortune-cookie-store';
export { LS_FORTUNE_COOKIE_SHOWN, useFortuneCookieStore } from './fortune-cookie-store';
