// Turns pointer strokes (mouse or touch) into swipes and taps, so that every game reads them alike.

const SWIPE_PX = 24;

/**
 * @param {{ swipe?(direction: 'left'|'right'|'up'|'down'): void, tap?(x: number, y: number): void }} on
 * @returns {(kind: 'down'|'move'|'up', x: number, y: number) => void} a round's `pointer` handler
 */
export function swipes(on) {
  let from = null;
  return (kind, x, y) => {
    if (kind === 'down') from = { x, y };
    if (kind !== 'up' || !from) return;
    const dx = x - from.x;
    const dy = y - from.y;
    const start = from;
    from = null;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PX) on.tap?.(start.x, start.y);
    else if (Math.abs(dx) > Math.abs(dy)) on.swipe?.(dx > 0 ? 'right' : 'left');
    else on.swipe?.(dy > 0 ? 'down' : 'up');
  };
}

/** Arrow keys and WASD as directions; null for other keys. */
export function keyDirection(key) {
  const map = {
    ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down',
    a: 'left', d: 'right', w: 'up', s: 'down', A: 'left', D: 'right', W: 'up', S: 'down',
  };
  return map[key] ?? null;
}
