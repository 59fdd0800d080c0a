// English and Russian texts. Elements carry data-text="key"; switching the language rewrites them all.

export const LOCALES = ['en', 'ru'];

/** The kit's own texts; a game adds its keys (title, goal, …) in both languages. */
const kitTexts = {
  en: { play: 'Play', again: 'Play again', exit: 'Exit', paused: 'Paused', pauseHint: 'P or Esc to go on', resume: 'Resume', score: 'Score', best: 'Best', over: 'Round over', newBest: 'New best!' },
  ru: { play: 'Играть', again: 'Ещё раз', exit: 'Выход', paused: 'Пауза', pauseHint: 'P или Esc — продолжить', resume: 'Продолжить', score: 'Очки', best: 'Рекорд', over: 'Раунд окончен', newBest: 'Новый рекорд!' },
};

/** @param {{ en: Record<string, string>, ru: Record<string, string> }} gameTexts */
export function createTexts(gameTexts) {
  let locale = 'en';
  const dict = (l) => ({ ...kitTexts[l], ...gameTexts[l] });
  let current = dict(locale);
  const listeners = new Set();

  return {
    get locale() {
      return locale;
    },
    /** text of a key, with {name} placeholders filled from vars */
    t(key, vars = {}) {
      const text = current[key] ?? dict('en')[key] ?? key;
      return text.replace(/\{(\w+)\}/g, (_, name) => String(vars[name] ?? ''));
    },
    /** a whole number with the language's digit grouping (1,590 / 1 590) */
    number(value) {
      return Math.round(value).toLocaleString(locale === 'ru' ? 'ru-RU' : 'en-US');
    },
    /** unknown languages fall back to English */
    setLocale(next) {
      locale = LOCALES.includes(next) ? next : 'en';
      current = dict(locale);
      document.documentElement.lang = locale;
      document.querySelectorAll('[data-text]').forEach((el) => {
        el.textContent = this.t(el.getAttribute('data-text') ?? '');
      });
      listeners.forEach((fn) => fn(locale));
    },
    onChange(fn) {
      listeners.add(fn);
    },
  };
}
