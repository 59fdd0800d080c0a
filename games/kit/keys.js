// Keyboard input as games read it: letter keys by their place on the keyboard, so that a Russian (or any
// other) layout presses the same letters as a Latin one, and the pause keys every game shares.

/**
 * The key a game sees: a letter typed on another layout becomes the Latin letter of the same key (upper
 * case when the typed letter was), anything else is left as it is.
 * @param {string} key KeyboardEvent.key
 * @param {string} code KeyboardEvent.code
 */
export function latinKey(key, code) {
  if (key.length !== 1 || /[a-z]/i.test(key)) return key;
  const letter = /^Key([A-Z])$/.exec(code ?? '')?.[1];
  if (!letter || key.toLowerCase() === key.toUpperCase()) return key; // digits, signs: as typed
  return key === key.toLowerCase() ? letter.toLowerCase() : letter;
}

/** P or Esc pause and resume a round. */
export const isPauseKey = (key) => key === 'p' || key === 'P' || key === 'Escape';
