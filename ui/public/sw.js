// Offline worker of the browser deployment: the start page and static assets from a shell cache, and
// the files of installed games and music packs from the per-game caches the game library fills. Every
// failure ends in a reply; nothing here may throw out of a fetch.
const SHELL_CACHE = 'mining-app-v18';
const GAME_CACHE_PREFIX = 'tapquarry-game-';
const GAME_FILES = '/game-files/';
const AUDIO_FILE = /\.(mp3|ogg|m4a|wav|flac)$/i;
const STATIC_DESTINATIONS = new Set(['script', 'style', 'image', 'font']);

// On these origins the page is under development (or inside the desktop host): only game files.
const isLocalOrigin =
  self.location.hostname === 'localhost' || self.location.hostname === '127.0.0.1' || self.location.protocol === 'tapquarry:';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(SHELL_CACHE).then((cache) => cache.addAll(['/offline.html', '/index.html'])));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name !== SHELL_CACHE && !name.startsWith(GAME_CACHE_PREFIX))
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

function textReply(status, body, statusText) {
  return new Response(body, { status, statusText: statusText || '', headers: { 'Content-Type': 'text/plain' } });
}

/** Stores a copy in the shell cache after the reply has gone out. */
function keepCopy(event, key, response) {
  const copy = response.clone();
  event.waitUntil(
    caches
      .open(SHELL_CACHE)
      .then((cache) => cache.put(key, copy))
      .catch(() => {}),
  );
}

async function navigation(event) {
  try {
    const response = await fetch(event.request);
    // Only an HTML page may become the stored start page (a navigation can also be a download).
    const isPage = (response.headers.get('content-type') || '').includes('text/html');
    if (response.ok && isPage) keepCopy(event, '/index.html', response);
    return response;
  } catch {
    const shell = await caches.open(SHELL_CACHE);
    return (
      (await shell.match('/index.html')) || (await shell.match('/offline.html')) || textReply(503, 'Offline', 'Service Unavailable')
    );
  }
}

async function openGameCache(name) {
  return (await caches.has(name)) ? caches.open(name) : null;
}

async function gameAudio(request, url, cacheName, path) {
  try {
    const range = request.headers.get('range');
    const response = await fetch(url.origin + '/games/' + path.slice(GAME_FILES.length), {
      headers: range ? { Range: range } : {},
    });
    if (response.ok) return response;
  } catch {
    // offline: the stored copy below
  }
  const cache = await openGameCache(cacheName);
  const stored = cache && (await cache.match(path, { ignoreSearch: true }));
  return stored || textReply(504, 'Audio offline');
}

async function gameFile(request, url, cacheName, path) {
  const cache = await openGameCache(cacheName);
  if (cache) {
    const hit = (await cache.match(request, { ignoreSearch: true })) || (await cache.match(path, { ignoreSearch: true }));
    if (hit) return hit;
  }
  const count = cache ? (await cache.keys()).length : 0;
  console.warn(`[SW] cache miss for ${path}, fallback to network. Cache "${cacheName}" has ${count} entries.`);
  try {
    const fromGames = await fetch(url.origin + '/games/' + path.slice(GAME_FILES.length), { cache: 'no-store' });
    if (fromGames.ok) return fromGames;
    return await fetch(request);
  } catch (err) {
    console.warn('[SW] network fallback failed:', err);
    return textReply(504, 'Game file not found (offline): ' + path);
  }
}

async function staticAsset(event) {
  const cached = await caches.match(event.request);
  if (cached) return cached;
  try {
    const response = await fetch(event.request);
    if (response.ok) keepCopy(event, event.request, response);
    return response;
  } catch {
    return textReply(503, 'Asset unavailable', 'Service Unavailable');
  }
}

async function networkFirst(request) {
  try {
    return await fetch(request);
  } catch {
    return (await caches.match(request)) || textReply(503, 'Offline', 'Service Unavailable');
  }
}

/** The reply for a request, or null to leave it to the browser. */
function route(event) {
  const request = event.request;
  const url = new URL(request.url);
  const path = url.pathname;
  if (path.startsWith('/games/') || path.startsWith('/brand-kit-game/')) return null;
  if (isLocalOrigin && !path.startsWith(GAME_FILES)) return null;
  if (request.mode === 'navigate') return navigation(event);
  const gameId = path.startsWith(GAME_FILES) ? path.slice(GAME_FILES.length).split('/')[0] : '';
  if (gameId) {
    const cacheName = GAME_CACHE_PREFIX + gameId;
    return AUDIO_FILE.test(path) ? gameAudio(request, url, cacheName, path) : gameFile(request, url, cacheName, path);
  }
  if (STATIC_DESTINATIONS.has(request.destination)) return staticAsset(event);
  return networkFirst(request);
}

self.addEventListener('fetch', (event) => {
  let reply;
  try {
    reply = route(event);
  } catch {
    reply = null;
  }
  if (reply) event.respondWith(reply.catch(() => textReply(503, 'Offline', 'Service Unavailable')));
});
