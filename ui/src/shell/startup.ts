import { APP_VERSION, getApiBase, initAnalytics } from '../base';
import { invokeHost, isDesktopHost } from '../desktop';
import { bootTheme } from '../media';
import { installGlobalErrorHandlers } from './global-errors';
import { linkRooms } from './room-links';
import { bootTextScale } from './settings/text-scale-store';

function handleServiceWorkers(): void {
  const sw = typeof navigator === 'undefined' ? undefined : navigator.serviceWorker;
  if (!sw) return;
  if (isDesktopHost()) {
    // A worker inside the host would answer navigations with the offline page.
    sw.getRegistrations()
      .then((regs) => Promise.all(regs.map((r) => r.unregister().catch(() => false))))
      .catch(() => {});
    return;
  }
  const register = () => {
    sw.register('/sw.js').catch(() => {});
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}

function installDevtoolsShortcut(): void {
  document.addEventListener('keydown', (event) => {
    // By physical key, so that it works with any keyboard layout.
    if (event.ctrlKey && event.shiftKey && event.code === 'KeyI') {
      event.preventDefault();
      invokeHost('open_devtools').catch(() => {});
    }
  });
}

/** Start-up steps that run before the first screen is drawn, in their order. */
export function startApp(): void {
  console.log(`[Tapquarry] v${APP_VERSION} | ${window.location.origin} | API: ${getApiBase()}`);
  linkRooms();
  handleServiceWorkers();
  installGlobalErrorHandlers();
  void initAnalytics();
  // Before the first screen, so that it is drawn in the user's look; a failure must not stop the start.
  try {
    bootTheme();
  } catch {
    // the default look stays
  }
  try {
    bootTextScale();
  } catch {
    // the default size stays
  }
  if (isDesktopHost()) installDevtoolsShortcut();
}
