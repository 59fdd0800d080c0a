import { APP_VERSION, getApiBase } from '../../base';
import { startDeferredWorkerTimer, stopWorkerTimer } from '../../base';
import { isDesktopHost, invokeHost } from '../host';
import { openExternal } from '../open-external';
import { detectPlatform, type Platform } from '../platform';
import { checkHostUpdate, installHostUpdate, restartHost, type HostUpdateProgress } from './host-updater';
import { compareVersions } from './versions';

export const UPDATE_POLL_MS = 300_000;
const POLL_TIMER_ID = 'update-check';

/** Where the fallback sends the user: the newest installer or release archive for this system. */
export const WINDOWS_DOWNLOAD_PATH = '/download/Tapquarry-latest-setup.exe';
export const LINUX_DOWNLOAD_PATH = '/download/tapquarry-latest-linux-x86_64.tar.gz';
export const APK_DOWNLOAD_PATH = '/download/Tapquarry-latest.apk';

/** The host's errors for a release that failed its checks (signature, version binding, contents). */
const REFUSAL_PREFIX = 'update refused:';

/** The desktop host's system, which decides the download and the words around it. */
export type DesktopSystem = 'windows' | 'linux';

export function detectDesktopSystem(): DesktopSystem {
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent || '';
  return /Windows/i.test(agent) ? 'windows' : 'linux';
}

export interface VersionInfo {
  deskapp: string;
  apk: string;
  web: string;
  minSupported: string;
  notes?: string;
}

/** The desktop install in progress: bytes so far of `total` (null when unknown). */
export interface InstallProgress {
  phase: 'downloading' | 'installing' | 'restarting';
  received: number;
  total: number | null;
}

export interface UpdateState {
  current: string;
  latest: string | null;
  available: boolean;
  forced: boolean;
  platform: Platform;
  notes: string;
  lastCheckedAt: number | null;
  installerOpened: boolean;
  install: InstallProgress | null;
  /** The host refused the offered release; never followed by a download (that file failed too). */
  refused: string | null;
  system: DesktopSystem;
}

export type UpdateListener = (state: UpdateState) => void;

/** Everything the checker reaches outside itself; tests replace parts. */
export interface UpdateCheckerDeps {
  fetch: (url: string, init: RequestInit) => Promise<Response>;
  now: () => number;
  startTimer: (id: string, ms: number, callback: () => void) => void;
  stopTimer: (id: string) => void;
  platform: () => Platform;
  system: () => DesktopSystem;
  apiBase: () => string;
  host: {
    check: typeof checkHostUpdate;
    install: typeof installHostUpdate;
    restart: typeof restartHost;
  };
  openExternal: (url: string) => Promise<void>;
  navigate: (url: string) => void;
  reload: () => void;
}

const defaultDeps: UpdateCheckerDeps = {
  fetch: (url, init) => fetch(url, init),
  now: () => Date.now(),
  // A worker's timer keeps its rate while the window is hidden; the page's own would slow down. The
  // worker starts only once the window hides (or mining has started it).
  startTimer: startDeferredWorkerTimer,
  stopTimer: stopWorkerTimer,
  platform: detectPlatform,
  system: detectDesktopSystem,
  apiBase: getApiBase,
  host: { check: checkHostUpdate, install: installHostUpdate, restart: restartHost },
  openExternal,
  navigate: (url) => window.location.assign(url),
  reload: () => window.location.reload(),
};

function isVersionInfo(value: unknown, platform: Platform): value is VersionInfo {
  if (!value || typeof value !== 'object') return false;
  const info = value as Record<string, unknown>;
  const entry = platform === 'deskapp' || platform === 'apk' ? platform : 'web';
  return typeof info[entry] === 'string' && typeof info.minSupported === 'string';
}

export class UpdateChecker {
  private state: UpdateState;
  private readonly listeners = new Set<UpdateListener>();
  private polling = false;
  private readonly deps: UpdateCheckerDeps;

  constructor(deps: Partial<UpdateCheckerDeps> = {}) {
    this.deps = { ...defaultDeps, ...deps };
    this.state = {
      current: APP_VERSION,
      latest: null,
      available: false,
      forced: false,
      platform: this.deps.platform(),
      notes: '',
      lastCheckedAt: null,
      installerOpened: false,
      install: null,
      refused: null,
      system: this.deps.system(),
    };
  }

  getState = (): UpdateState => this.state;

  subscribe = (listener: UpdateListener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  start(): void {
    if (this.polling) return;
    this.polling = true;
    void this.check();
    this.deps.startTimer(POLL_TIMER_ID, UPDATE_POLL_MS, () => void this.check());
  }

  stop(): void {
    if (!this.polling) return;
    this.polling = false;
    this.deps.stopTimer(POLL_TIMER_ID);
  }

  async check(): Promise<UpdateState> {
    try {
      const response = await this.deps.fetch(`${this.deps.apiBase()}/version`, { cache: 'no-store' });
      if (response.ok) this.applyInfo(await response.json());
    } catch {
      // unreachable server or not JSON: keep what we know
    }
    return this.state;
  }

  applyInfo(info: unknown): void {
    const { platform } = this.state;
    if (!isVersionInfo(info, platform)) return;
    const latest = platform === 'deskapp' ? info.deskapp : platform === 'apk' ? info.apk : info.web;
    this.update({
      latest,
      current: APP_VERSION,
      available: compareVersions(latest, APP_VERSION) > 0,
      forced: compareVersions(APP_VERSION, info.minSupported) < 0,
      notes: typeof info.notes === 'string' ? info.notes : '',
      lastCheckedAt: this.deps.now(),
    });
  }

  async applyUpdate(): Promise<void> {
    const origin = this.deps.apiBase().replace(/\/api\/?$/, '');
    const { platform } = this.state;
    if (platform === 'deskapp') {
      if ((await this.installInHost()) !== 'fallback') return;
      const path = this.state.system === 'windows' ? WINDOWS_DOWNLOAD_PATH : LINUX_DOWNLOAD_PATH;
      await this.openDownload(origin + path);
    } else if (platform === 'apk') {
      await this.openDownload(origin + APK_DOWNLOAD_PATH);
    } else {
      await skipWaitingWorker();
      this.deps.reload();
    }
  }

  async quitForInstall(): Promise<void> {
    if (!isDesktopHost()) return;
    try {
      await invokeHost('window.close');
    } catch {
      try {
        window.close();
      } catch {
        // nothing more to try
      }
    }
  }

  /**
   * "installed": the host installed the update and restarts. "refused": the release failed its checks
   * and the user is told so. "fallback": nothing newer found or another failure: the download instead.
   */
  private async installInHost(): Promise<'installed' | 'refused' | 'fallback'> {
    try {
      const found = await this.deps.host.check();
      if (!found) return 'fallback';
      this.update({ install: { phase: 'downloading', received: 0, total: null }, refused: null });
      await this.deps.host.install((message) => this.onProgress(message));
      this.update({ install: { ...(this.state.install as InstallProgress), phase: 'restarting' } });
      await this.deps.host.restart();
      return 'installed';
    } catch (err) {
      const message = err instanceof Error ? err.message : String(err);
      if (message.startsWith(REFUSAL_PREFIX)) {
        console.warn('[updater] update refused; no download opened:', message);
        this.update({ install: null, refused: message });
        return 'refused';
      }
      console.warn('[updater] plugin failed, falling back to external download:', err);
      this.update({ install: null });
      return 'fallback';
    }
  }

  private onProgress(message: HostUpdateProgress): void {
    const install = this.state.install ?? { phase: 'downloading', received: 0, total: null };
    if (message.event === 'Started') {
      this.update({ install: { ...install, total: message.data.contentLength } });
    } else if (message.event === 'Progress') {
      this.update({ install: { ...install, received: install.received + message.data.chunkLength } });
    } else if (message.event === 'Finished') {
      this.update({ install: { ...install, phase: 'installing' } });
    }
  }

  private async openDownload(url: string): Promise<void> {
    try {
      await this.deps.openExternal(url);
    } catch {
      this.deps.navigate(url);
    }
    this.update({ installerOpened: true });
  }

  private update(change: Partial<UpdateState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) {
      try {
        listener(this.state);
      } catch {
        // one listener's failure does not stop the others
      }
    }
  }
}

/** A waiting service worker takes over before the reload, so the reload shows the new version. */
async function skipWaitingWorker(): Promise<void> {
  try {
    if (typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return;
    const registration = await navigator.serviceWorker.getRegistration();
    registration?.waiting?.postMessage({ type: 'SKIP_WAITING' });
  } catch {
    // the reload still happens
  }
}

export const updateChecker = new UpdateChecker();
