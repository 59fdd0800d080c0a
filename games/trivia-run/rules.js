// Trivia Run's rules: which questions a run asks, how one question's options are laid out, and what an
// answer scores. A bank (questions.en.js, questions.ru.js) maps each category to entries of the form
// [question, right answer, wrong answer, wrong answer, wrong answer].

export const CATEGORIES = ['science', 'geography', 'history', 'nature', 'language', 'arts', 'sport', 'technology', 'maths'];
export const LANGUAGES = ['en', 'ru'];
export const RUN_LENGTH = 12;
export const QUESTION_S = 15;

const BASE_POINTS = 100;
const TIME_BONUS = 100; // for an answer at once, falling to 0 as the timer runs out
const STREAK_STEP = 20; // per earlier answer of the current streak
const STREAK_STEPS_MAX = 5;

/** The same question however it is spelled or punctuated (duplicates, questions already asked). */
export const questionKey = (text) => text.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, ' ').trim();

/**
 * One question as the game asks it: the options in a random order and the index of the right one.
 * @param {string} category
 * @param {string[]} entry [question, right, wrong, wrong, wrong]
 * @param {import('../kit/random.js').Random} random
 */
export function prepareQuestion(category, [question, right, ...wrong], random) {
  const options = random.shuffle([right, ...wrong]);
  return { category, question, options, answer: options.indexOf(right), key: questionKey(question) };
}

/**
 * A run of `count` questions. Categories take turns in a shuffled order, so a run spreads over all of
 * them; no question comes twice. Questions whose keys are in `avoid` (asked in earlier runs) come only
 * after a category's fresh ones.
 * @param {Record<string, string[][]>} bank
 * @param {number} count
 * @param {import('../kit/random.js').Random} random
 * @param {Set<string>} [avoid]
 */
export function pickRun(bank, count, random, avoid = new Set()) {
  const decks = random.shuffle(CATEGORIES.filter((c) => bank[c]?.length)).map((category) => {
    const entries = random.shuffle([...bank[category]]);
    const fresh = entries.filter((e) => !avoid.has(questionKey(e[0])));
    // asked ones last, the longest ago first (`avoid` may map a key to when it was asked)
    const when = (e) => /** @type {any} */ (avoid).get?.(questionKey(e[0])) ?? 0;
    const asked = entries.filter((e) => avoid.has(questionKey(e[0]))).sort((a, b) => when(a) - when(b));
    return { category, entries: [...fresh, ...asked] };
  });
  const run = [];
  for (let turn = 0; run.length < count && decks.some((d) => turn < d.entries.length); turn += 1) {
    for (const deck of decks) {
      if (run.length < count && turn < deck.entries.length) run.push(prepareQuestion(deck.category, deck.entries[turn], random));
    }
  }
  return run;
}

/**
 * Points for a right answer given with `remaining` seconds on the clock; `streak` counts the right
 * answers in a row including this one.
 */
export function pointsFor(remaining, streak) {
  const time = Math.round((TIME_BONUS * Math.max(0, Math.min(remaining, QUESTION_S))) / QUESTION_S);
  const bonus = STREAK_STEP * Math.min(Math.max(streak - 1, 0), STREAK_STEPS_MAX);
  return { base: BASE_POINTS, time, streak: bonus, total: BASE_POINTS + time + bonus };
}

const ASKED_KEY = 'trivia-run:asked';
const ASKED_KEPT = 1200; // more than both banks hold

/**
 * The questions asked in earlier runs, across visits: key → a running number (later is larger), kept
 * in the game's storage, oldest first. Unreadable or refused storage leaves the memory to the page.
 * @param {Pick<Storage, 'getItem' | 'setItem'> | null} storage
 */
export function askedMemory(storage) {
  const asked = new Map();
  try {
    const list = JSON.parse(storage?.getItem(ASKED_KEY) ?? '[]');
    if (Array.isArray(list)) list.filter((k) => typeof k === 'string').slice(-ASKED_KEPT).forEach((k, i) => asked.set(k, i));
  } catch {
    // unreadable: start afresh
  }
  let count = asked.size;
  return {
    asked,
    add(key) {
      asked.delete(key);
      asked.set(key, count++);
      if (asked.size > ASKED_KEPT) asked.delete(asked.keys().next().value);
      try {
        storage?.setItem(ASKED_KEY, JSON.stringify([...asked.keys()]));
      } catch {
        // refused or full: remembered for this page
      }
    },
  };
}
