// The player's rating, kept in the game's storage. A rated game counts from the player's first move: a
// loss is booked at once and replaced by the real result, so a game left unfinished stays a loss.

export const START_RATING = 1200;
const RATING_KEY = 'king-board:rating';
const K = 32;

/** The rating after a result (1 win, ½ draw, 0 loss) against `opponent` (Elo, K = 32), never below 100. */
export const nextRating = (rating, opponent, result) =>
  Math.max(100, Math.round(rating + K * (result - 1 / (1 + 10 ** ((opponent - rating) / 400)))));

/** @param {Pick<Storage, 'getItem' | 'setItem'> | null} storage null where a sandbox refuses storage */
export function ratingBook(storage) {
  let kept = START_RATING; // where storage is refused, the rating lives as long as the page
  const read = () => {
    try {
      const value = Number(storage?.getItem(RATING_KEY));
      return value > 0 ? value : kept;
    } catch {
      return kept;
    }
  };
  const write = (value) => {
    kept = value;
    try {
      storage?.setItem(RATING_KEY, String(value));
    } catch {
      // refused: kept for this page only
    }
  };
  return {
    get rating() {
      return read();
    },
    /** the player's first move of a rated game: books the loss; returns the rating the game started from */
    begin(opponent) {
      const before = read();
      write(nextRating(before, opponent, 0));
      return before;
    },
    /** the result replaces the booked loss; returns the new rating */
    settle(before, opponent, result) {
      const after = nextRating(before, opponent, result);
      write(after);
      return after;
    },
  };
}
