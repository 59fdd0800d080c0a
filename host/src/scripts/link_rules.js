// Decides whether a click in the page opens its link with the system's default handler.
// Returns the address to open, or null to leave the click to the web view.
(function linkToOpen(event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return null;
  const target = event.target;
  const link = target && typeof target.closest === 'function' ? target.closest('a, area') : null;
  if (!link || !link.href) return null;
  if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return null;
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(String(link.href));
  if (!scheme || !['http', 'https', 'mailto', 'tel'].includes(scheme[1].toLowerCase())) return null;
  return String(link.href);
})
