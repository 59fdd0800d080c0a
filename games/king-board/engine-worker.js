// Runs the engine off the page's thread: each request is a position to answer, sent back with its id.
import { chooseMove } from './engine.js';

self.onmessage = ({ data: { id, pos, strength, options } }) => {
  self.postMessage({ id, result: chooseMove(pos, strength, options) });
};
