// Texts of the game library and runner: the "games." entries of the hub's dictionary.
import { fill, translate, useLocaleStore } from '../base/i18n';

export type GameTextKey =
  | 'close'
  | 'loading'
  | 'loadTimeout'
  | 'frameError'
  | 'backToGames'
  | 'niceGame'
  | 'score'
  | 'hoursGained'
  | 'continue'
  | 'backToHub'
  | 'games'
  | 'back'
  | 'installedCount'
  | 'filterAll'
  | 'filterInstalled'
  | 'filterPuzzle'
  | 'filterAction'
  | 'filterCards'
  | 'filterMusic'
  | 'catalogFailed'
  | 'retry'
  | 'noGames'
  | 'checkBack'
  | 'gamesHeading'
  | 'musicHeading'
  | 'arcadeLabel'
  | 'play'
  | 'install'
  | 'update'
  | 'playAnyway'
  | 'downloading'
  | 'installing'
  | 'unpacking'
  | 'newBadge'
  | 'newVersion'
  | 'newVersionBare'
  | 'removeGame'
  | 'remove'
  | 'tapToConfirm'
  | 'tapAgain'
  | 'downloadFailed'
  | 'updateBadge'
  | 'tracks'
  | 'installBusy'
  | 'removeBusy'
  | 'starting';
export type GameTextFn = (key: GameTextKey, values?: Record<string, string | number>) => string;

export function gameText(locale: string, key: GameTextKey, values: Record<string, string | number> = {}): string {
  return fill(translate(locale === 'ru' ? 'ru' : 'en', `games.${key}`), values);
}

export function useGameText(): GameTextFn {
  const locale = useLocaleStore((s) => s.locale);
  return (key, values) => gameText(locale, key, values);
}

/** The language a game is told: the hub speaks English unless Russian is chosen. */
export const gameLocale = (locale: string): 'en' | 'ru' => (locale === 'ru' ? 'ru' : 'en');
