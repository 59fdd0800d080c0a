// Sends links that would open a new window to the system's browser.
(() => {
  'use strict';
  const host = window.__TAPQUARRY_HOST__;
  if (!host) return;
  const linkToOpen = @LINK_RULES@;
  // Listening on window in the bubbling phase lets the page's own handlers decide first.
  window.addEventListener('click', (event) => {
    const address = linkToOpen(event);
    if (address === null) return;
    event.preventDefault();
    host.invoke('opener.open', { url: address }).catch((failure) => {
      console.warn('[deskapp] could not open link:', failure);
    });
  });
})();
