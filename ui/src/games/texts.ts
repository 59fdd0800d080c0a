// Texts of the game library and runner, in the hub's two languages.
import { useLocaleStore } from '../base/i18n';

const TEXTS = {
  close: { en: '✕ Close', ru: '✕ Закрыть' },
  loading: { en: 'Loading…', ru: 'Загрузка…' },
  loadTimeout: { en: 'Game failed to load. Try reinstalling.', ru: 'Игра не загрузилась. Попробуйте переустановить.' },
  frameError: { en: 'Failed to load game iframe', ru: 'Не удалось загрузить игру' },
  backToGames: { en: 'Back to Games', ru: 'К играм' },
  niceGame: { en: 'Nice game!', ru: 'Отличная игра!' },
  score: { en: 'Score: {score}', ru: 'Очки: {score}' },
  continue: { en: 'Continue', ru: 'Продолжить' },
  backToHub: { en: '← Back to Hub', ru: '← В хаб' },
  games: { en: 'Games', ru: 'Игры' },
  back: { en: 'Back', ru: 'Назад' },
  installedCount: { en: '{n} installed', ru: 'Установлено: {n}' },
  filterAll: { en: 'All', ru: 'Все' },
  filterInstalled: { en: 'Installed', ru: 'Установленные' },
  filterPuzzle: { en: 'Puzzle', ru: 'Головоломки' },
  filterAction: { en: 'Action', ru: 'Экшен' },
  filterCards: { en: 'Cards', ru: 'Карты' },
  filterMusic: { en: 'Music', ru: 'Музыка' },
  catalogFailed: { en: 'Failed to load games', ru: 'Не удалось загрузить игры' },
  retry: { en: 'Retry', ru: 'Повторить' },
  noGames: { en: 'No games available yet', ru: 'Игр пока нет' },
  checkBack: { en: 'Check back soon', ru: 'Загляните позже' },
  gamesHeading: { en: '★ Games', ru: '★ Игры' },
  musicHeading: { en: '♪ Music', ru: '♪ Музыка' },
  arcadeLabel: { en: 'Slasher · Built-in', ru: 'Слэшер · Встроенная' },
  play: { en: 'Play', ru: 'Играть' },
  install: { en: 'Install', ru: 'Установить' },
  update: { en: 'Update', ru: 'Обновить' },
  playAnyway: { en: 'Play anyway', ru: 'Играть так' },
  downloading: { en: 'Downloading...', ru: 'Загрузка...' },
  installing: { en: 'Installing...', ru: 'Установка...' },
  unpacking: { en: 'Unpacking...', ru: 'Распаковка...' },
  newBadge: { en: 'NEW', ru: 'NEW' },
  newVersion: { en: 'New version {version} available', ru: 'Доступна версия {version}' },
  newVersionBare: { en: 'New version available', ru: 'Доступна новая версия' },
  removeGame: { en: 'Remove game', ru: 'Удалить игру' },
  remove: { en: 'Remove', ru: 'Удалить' },
  tapToConfirm: { en: 'Tap to confirm', ru: 'Нажмите ещё раз' },
  tapAgain: { en: 'Tap again to remove', ru: 'Нажмите снова, чтобы удалить' },
  downloadFailed: { en: 'Download failed. Tap to retry.', ru: 'Ошибка загрузки. Нажмите, чтобы повторить.' },
  updateBadge: { en: 'Update', ru: 'Обновление' },
  tracks: { en: '{n} tracks', ru: 'Треков: {n}' },
  installBusy: { en: 'Another download is running: {name} waits until it ends.', ru: 'Идёт другая загрузка: {name} подождёт её окончания.' },
  removeBusy: { en: '{name} is downloading: it can be removed once the download ends.', ru: '{name} загружается: удалить можно после окончания загрузки.' },
  starting: { en: 'Starting…', ru: 'Запуск…' },
} as const;

export type GameTextKey = keyof typeof TEXTS;
export type GameTextFn = (key: GameTextKey, values?: Record<string, string | number>) => string;

export function gameText(locale: string, key: GameTextKey, values: Record<string, string | number> = {}): string {
  const text: string = TEXTS[key][locale === 'ru' ? 'ru' : 'en'];
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => (name in values ? String(values[name]) : whole));
}

export function useGameText(): GameTextFn {
  const locale = useLocaleStore((s) => s.locale);
  return (key, values) => gameText(locale, key, values);
}

/** The language a game is told: the hub speaks English unless Russian is chosen. */
export const gameLocale = (locale: string): 'en' | 'ru' => (locale === 'ru' ? 'ru' : 'en');
