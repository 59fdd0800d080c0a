// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { forgetGameKeys, forgetIfAsked } from './forget.js';

function memory(keys) {
  const items = new Map(keys.map((k) => [k, '1']));
  return {
    items,
    get length() {
      return items.size;
    },
    key: (i) => [...items.keys()][i] ?? null,
    removeItem: (k) => items.delete(k),
  };
}

describe('forgetting a removed game', () => {
  it('removes every key naming the game, whatever its case, and only those', () => {
    const storage = memory(['king-board:rating', 'KING-BOARD-save', 'sea-grid:ranked-day', 'other']);
    expect(forgetGameKeys(storage, 'king-board')).toBe(2);
    expect([...storage.items.keys()]).toEqual(['sea-grid:ranked-day', 'other']);
  });

  it.each([
    ['asked with ?forget=1: forgets and answers the hub', '?forget=1', true],
    ['opened to play: does nothing', '?v=1', false],
  ])('%s', (_name, search, forgets) => {
    const parent = { postMessage: vi.fn() };
    const storage = memory(['tile-merge:best']);
    const host = { location: { search }, localStorage: storage, parent };
    expect(forgetIfAsked('tile-merge', host)).toBe(forgets);
    expect(storage.items.size).toBe(forgets ? 0 : 1);
    expect(parent.postMessage.mock.calls).toEqual(forgets ? [[{ type: 'game:forgotten', payload: { id: 'tile-merge' } }, '*']] : []);
  });
});
