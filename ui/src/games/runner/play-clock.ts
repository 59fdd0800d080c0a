// Play time the hub pays for: only time with the game ready and shown counts, and each minute is paid
// once. What is paid is marked paid, nothing more, so short rounds add up until they earn.

export interface PlayClock {
  /** counts time while on (the game ready and its window shown) */
  run(on: boolean): void;
  /** minutes counted and not yet paid */
  unpaidMinutes(): number;
  /** marks `minutes` as paid */
  pay(minutes: number): void;
}

export function createPlayClock(now: () => number = Date.now): PlayClock {
  let counted = 0;
  let since: number | null = null;
  let paid = 0;
  const played = () => counted + (since === null ? 0 : now() - since);
  return {
    run(on) {
      if (on && since === null) since = now();
      else if (!on && since !== null) {
        counted += now() - since;
        since = null;
      }
    },
    unpaidMinutes: () => Math.max(0, played() - paid) / 60_000,
    pay(minutes) {
      paid += minutes * 60_000;
    },
  };
}
