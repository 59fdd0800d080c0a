// Automatic play, for tests and benchmarks: ?autoplay=1&seed=N plays a whole round with the game's bot,
// deterministically for a seed. speed=K runs K simulation steps per frame step (quicker tests);
// rounds=R plays R rounds back to back, 0 meaning until the page closes (benchmarks).

/** @param {string} search location.search */
export function readAutoplay(search) {
  const params = new URLSearchParams(search);
  const whole = (name, fallback, min, max) => {
    const value = Number(params.get(name));
    return params.has(name) && Number.isInteger(value) && value >= min && value <= max ? value : fallback;
  };
  return {
    enabled: params.get('autoplay') === '1',
    seed: whole('seed', 1, 0, 2 ** 32 - 1),
    speed: whole('speed', 1, 1, 16),
    rounds: whole('rounds', 1, 0, 1000),
  };
}
