// No service worker may run inside the host: one left from an earlier version would answer the
// page's navigations with its offline page.
(() => {
  if (!('serviceWorker' in navigator) || !navigator.serviceWorker.getRegistrations) return;
  navigator.serviceWorker.getRegistrations()
    .then((registrations) => registrations.forEach((registration) => registration.unregister()))
    .catch(() => {});
})();
