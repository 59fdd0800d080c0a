// Offline worker of the browser deployment. For now it only takes control; caching comes with the game hub.
self.addEventListener('install', () => {
  self.skipWaiting();
});
self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});
