import { detectPlatform } from '../desktop';
import type { AnalyticsClient, AnalyticsClientOptions, AnalyticsProps } from './analytics-client';
import { ANALYTICS_HOST, ANALYTICS_KEY, APP_VERSION } from './constants';
import { safeGetItem, safeRemoveItem, safeSetItem } from './safe-storage';

export const LS_ANALYTICS_OPTED_OUT = 'analytics_opted_out';

const MAX_QUEUE = 100;

export type StartAnalyticsClient = (key: string, options: AnalyticsClientOptions) => void;

export interface AnalyticsConfig {
  key: string;
  host: string;
  version: string;
  /** Loads the client library; a separate chunk, fetched only when there is a key. */
  loadClient: () => Promise<StartAnalyticsClient>;
}

export interface Analytics {
  initAnalytics(): Promise<void>;
  trackEvent(event: string, props?: AnalyticsProps): void;
  identifyAnalyticsUser(id: string, props?: AnalyticsProps): void;
  resetAnalytics(): void;
  setAnalyticsOptOut(optOut: boolean): void;
  isAnalyticsOptedOut(): boolean;
}

function present(props: AnalyticsProps | undefined): AnalyticsProps {
  const out: AnalyticsProps = {};
  for (const [k, v] of Object.entries(props ?? {})) if (v !== undefined && v !== null) out[k] = v;
  return out;
}

export function createAnalytics(config: AnalyticsConfig): Analytics {
  let client: AnalyticsClient | null = null;
  let initialized = false;
  let disabled = false;
  let starting: Promise<void> | null = null;
  let queue: Array<{ event: string; props: AnalyticsProps }> = [];
  let pendingIdentify: { id: string; props: AnalyticsProps } | null = null;
  let pendingReset = false;
  let pendingOptOut: boolean | null = null;

  const isAnalyticsOptedOut = () => safeGetItem(LS_ANALYTICS_OPTED_OUT) === '1';

  function attempt(what: string, fn: () => void): void {
    try {
      fn();
    } catch (err) {
      console.warn(`[analytics] ${what} failed:`, err);
    }
  }

  const superProperties = () => ({ platform: detectPlatform(), app_version: config.version });

  function onReady(ready: AnalyticsClient): void {
    client = ready;
    attempt('register', () => ready.register(superProperties()));
    // Fixed order: the user's choice first, then who they are, then what happened, then a sign-out.
    if (pendingOptOut !== null) {
      const optOut = pendingOptOut;
      attempt('opt-out', () => (optOut ? ready.opt_out_capturing() : ready.opt_in_capturing()));
    }
    if (pendingIdentify) {
      const { id, props } = pendingIdentify;
      attempt('identify', () => ready.identify(id, props));
    }
    const queued = queue;
    queue = [];
    for (const { event, props } of queued) attempt('capture', () => ready.capture(event, props));
    if (pendingReset) attempt('reset', () => ready.reset());
    pendingOptOut = null;
    pendingIdentify = null;
    pendingReset = false;
  }

  function initAnalytics(): Promise<void> {
    if (starting) return starting;
    if (initialized) return Promise.resolve();
    if (!config.key) {
      console.info('[analytics] analytics key not set — analytics disabled');
      initialized = true;
      disabled = true;
      queue = [];
      pendingIdentify = null;
      pendingReset = false;
      pendingOptOut = null;
      starting = Promise.resolve();
      return starting;
    }
    starting = (async () => {
      try {
        const start = await config.loadClient();
        start(config.key, {
          api_host: config.host,
          autocapture: false,
          capture_pageview: true,
          capture_pageleave: true,
          disable_session_recording: true,
          persistence: 'localStorage+cookie',
          ip: false,
          opt_out_capturing_by_default: isAnalyticsOptedOut(),
          super_properties: superProperties(),
          loaded: onReady,
        });
      } catch (err) {
        console.warn('[analytics] client failed to start:', err);
      } finally {
        initialized = true;
      }
    })();
    return starting;
  }

  return {
    initAnalytics,
    isAnalyticsOptedOut,

    trackEvent(event, props) {
      if (disabled || isAnalyticsOptedOut()) return;
      const clean = present(props);
      if (!client) {
        if (queue.length < MAX_QUEUE) queue.push({ event, props: clean });
        return;
      }
      try {
        client.capture(event, clean);
      } catch (err) {
        console.warn('[analytics] capture failed:', event, err);
      }
    },

    identifyAnalyticsUser(rawId, props) {
      if (disabled || isAnalyticsOptedOut()) return;
      const id = rawId.trim().toLowerCase();
      if (!id) return;
      const clean = present(props);
      if (!client) {
        pendingIdentify = { id, props: clean };
        return;
      }
      try {
        client.identify(id, clean);
      } catch (err) {
        console.warn('[analytics] identify failed:', err);
      }
    },

    resetAnalytics() {
      if (disabled) return;
      if (!client) {
        pendingReset = true;
        pendingIdentify = null;
        return;
      }
      try {
        client.reset();
      } catch (err) {
        console.warn('[analytics] reset failed:', err);
      }
    },

    setAnalyticsOptOut(optOut) {
      if (optOut) safeSetItem(LS_ANALYTICS_OPTED_OUT, '1');
      else safeRemoveItem(LS_ANALYTICS_OPTED_OUT);
      if (client) {
        const ready = client;
        attempt('opt-out', () => (optOut ? ready.opt_out_capturing() : ready.opt_in_capturing()));
      } else {
        pendingOptOut = optOut;
      }
    },
  };
}

const analytics = createAnalytics({
  key: ANALYTICS_KEY,
  host: ANALYTICS_HOST,
  version: APP_VERSION,
  loadClient: () => import('./analytics-client').then((m) => m.startAnalyticsClient),
});

export const {
  initAnalytics,
  trackEvent,
  identifyAnalyticsUser,
  resetAnalytics,
  setAnalyticsOptOut,
  isAnalyticsOptedOut,
} = analytics;
