// Runs the engine off the page's thread: each request is a position to answer, sent back with its id.
import { chooseMove } from './engine.js';
import { parseFen, START } from './rules.js';

// A short search while the player looks at the board, so the first real answer runs compiled code.
chooseMove(parseFen(START), 'normal', { depth: 4 });

self.onmessage = ({ data: { id, pos, strength, options } }) => {
  self.postMessage({ id, result: chooseMove(pos, strength, options) });
};
