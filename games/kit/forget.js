// A removed game's saves go with it. The hub cannot reach the storage of a game served from another
// origin, so it opens the game's page with ?forget=1: the page removes every key of its storage that
// names the game (best scores, ratings, saves) and tells the hub, instead of starting.

/** Removes the keys naming `id` (any case); returns how many went. */
export function forgetGameKeys(storage, id) {
  const needle = id.toLowerCase();
  const doomed = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key !== null && key.toLowerCase().includes(needle)) doomed.push(key);
  }
  doomed.forEach((key) => storage.removeItem(key));
  return doomed.length;
}

/** True when the page was opened to forget: then it has done so and answered the hub. */
export function forgetIfAsked(id, host = window) {
  if (new URLSearchParams(host.location.search).get('forget') !== '1') return false;
  try {
    forgetGameKeys(host.localStorage, id);
  } catch {
    // storage refused: nothing of ours is kept there either
  }
  if (host.parent !== host) host.parent.postMessage({ type: 'game:forgotten', payload: { id } }, '*');
  return true;
}
