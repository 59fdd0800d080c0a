// Frame loop with a fixed simulation step: the game advances in 1/60 s steps whatever the frame rate,
// so a seeded round plays out the same on every machine. Game timers count simulation time, so stopping
// the loop (hub:pause) stops them too.

export const STEP_S = 1 / 60;
const MAX_STEPS_PER_FRAME = 8; // a long stall is dropped rather than replayed in a burst

/**
 * @param {{ step(dt: number): void, draw(): void }} target
 * @param {{ speed?: number }} [options] speed: simulation steps per step of real time (automatic play)
 */
export function createLoop(target, { speed = 1 } = {}) {
  let frame = 0;
  let last = 0;
  let carry = 0;
  let running = false;
  /** @type {{ at: number, fn: () => void }[]} */
  let timers = [];
  let now = 0;

  function tick(time) {
    frame = 0;
    if (!running) return;
    const elapsed = last ? Math.min((time - last) / 1000, STEP_S * MAX_STEPS_PER_FRAME) : STEP_S;
    last = time;
    carry += elapsed * speed;
    let steps = 0;
    while (carry >= STEP_S && running) {
      carry -= STEP_S;
      now += STEP_S;
      steps += 1;
      target.step(STEP_S);
      fireTimers();
      if (steps >= MAX_STEPS_PER_FRAME * speed) carry = 0;
    }
    target.draw();
    if (running) frame = requestAnimationFrame(tick);
  }

  function fireTimers() {
    if (!timers.length) return;
    const due = timers.filter((t) => t.at <= now);
    if (!due.length) return;
    timers = timers.filter((t) => t.at > now);
    due.forEach((t) => t.fn());
  }

  return {
    start() {
      if (running) return;
      running = true;
      last = 0;
      frame = requestAnimationFrame(tick);
    },
    stop() {
      running = false;
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
    },
    get running() {
      return running;
    },
    /** simulation seconds since the loop was created */
    get time() {
      return now;
    },
    /** runs fn after `seconds` of simulation time */
    after(seconds, fn) {
      timers.push({ at: now + seconds, fn });
    },
    clearTimers() {
      timers = [];
    },
  };
}
