import { walletWriteInit } from './wallet-write';
import type { QuillSdkBindings, Wallet } from '../../quill-sdk/quill_sdk';
import { APP_ID, ARCHIVE_ENDPOINTS, MAINNET_ENDPOINT, QUILL_API_TOKEN, walletClientEndpoints } from '../base/constants';
import { loadQuillSdk } from './sdk-on-demand';
import { getApiBase } from '../base/server';

export const REPORT_INTERVAL_MS = 1800000;
export const MIN_REPORT_SPACING_MS = 60000;
export const FIRST_REPORT_DELAY_MS = 5000;
export const VISIBLE_REPORT_DELAY_MS = 3000;
const NANO_PER_TORQ = 1e9;
const TORQ_BALANCE_KEY = '1';

export type ReporterSdk = Pick<QuillSdkBindings, 'Wallet'>;

export interface TorqReporterDeps {
  loadSdk: () => Promise<ReporterSdk>;
  fetch: typeof fetch;
  apiBase: () => string;
  now: () => number;
  isHidden: () => boolean;
  /** Where the visibility trigger listens. */
  events: Pick<Document, 'addEventListener'> | null;
}

const defaultDeps: TorqReporterDeps = {
  loadSdk: async () => (await loadQuillSdk()) as unknown as ReporterSdk,
  fetch: (input, init) => fetch(input, init),
  apiBase: getApiBase,
  now: () => Date.now(),
  isHidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
  events: typeof document !== 'undefined' ? document : null,
};

function freeQuietly(obj: { free(): void } | null | undefined): void {
  try {
    obj?.free();
  } catch {
    // already released
  }
}

export function createTorqReporter(overrides: Partial<TorqReporterDeps> = {}) {
  const d: TorqReporterDeps = { ...defaultDeps, ...overrides };
  let client: Wallet | null = null;
  let address: string | null = null;
  let walletName: string | null = null;
  let reportTimer: ReturnType<typeof setInterval> | null = null;
  let firstReport: ReturnType<typeof setTimeout> | null = null;
  let lastReportAt = 0;
  let listening = false;
  let binding: { name: string; promise: Promise<void> } | null = null;
  // Bumped by disposal: a lookup that finishes after sign-out must not bind again.
  let generation = 0;

  async function post(path: string, body: { wallet: string; [field: string]: unknown }): Promise<Response> {
    const url = `${d.apiBase()}${path}`;
    return d.fetch(url, await walletWriteInit(url, body.wallet, body));
  }

  async function bind(name: string): Promise<void> {
    const started = generation;
    let fresh: Wallet | null = null;
    try {
      const sdk = await d.loadSdk();
      fresh = new sdk.Wallet(walletClientEndpoints(), ARCHIVE_ENDPOINTS, MAINNET_ENDPOINT, APP_ID, QUILL_API_TOKEN, null);
      const data = await fresh.get_multifactor_data_by_name(name);
      let found: string | null = null;
      try {
        found = data && typeof data.address === 'string' && data.address ? data.address : null;
      } finally {
        freeQuietly(data);
      }
      if (!found || started !== generation) {
        freeQuietly(fresh);
        fresh = null;
        if (found) return;
        console.warn('[torq-reporter] get_multifactor_data_by_name returned no address for', name);
        return;
      }
      if (client !== fresh) freeQuietly(client);
      client = fresh;
      fresh = null;
      address = found;
      walletName = name;
      console.log(`[torq-reporter] initialized for ${name} wallet=${found.slice(0, 16)}...`);
      post('/miner/report-wallet-addr', { wallet: name, walletAddress: found }).catch(() => {});
    } catch (err) {
      console.error('[torq-reporter] init failed:', err);
      freeQuietly(fresh);
      if (started === generation) {
        freeQuietly(client);
        client = null;
      }
    }
  }

  function initTorqReporter(rawName: string): Promise<void> {
    const name = (rawName ?? '').trim().toLowerCase();
    if (!name) return Promise.resolve();
    if (client && walletName === name) return Promise.resolve();
    // A second call for the same name while the first looks up shares its lookup.
    if (binding && binding.name === name) return binding.promise;
    const promise = bind(name).finally(() => {
      if (binding?.promise === promise) binding = null;
    });
    binding = { name, promise };
    return promise;
  }

  async function reportNow(): Promise<number | null> {
    if (!client || !address || !walletName) return null;
    if (d.now() - lastReportAt < MIN_REPORT_SPACING_MS || d.isHidden()) return null;
    // Claimed before the work starts, so two triggers close together make one report.
    lastReportAt = d.now();
    const [wallet, name, addr] = [client, walletName, address];
    try {
      const balances = await wallet.get_multifactor_balances({ multifactor_address: addr });
      let raw: string;
      try {
        raw = balances.wobbletgame?.[TORQ_BALANCE_KEY] ?? '0';
      } finally {
        freeQuietly(balances);
      }
      if (!/^\d+$/.test(String(raw))) throw new Error(`balance is not a decimal integer: ${String(raw)}`);
      const torq = Number(raw) / NANO_PER_TORQ;
      await post('/miner/report-balance', { wallet: name, torq, walletAddress: addr });
      console.log(`[torq-reporter] reported ${torq.toFixed(4)} TORQ for ${name}`);
      return torq;
    } catch (err) {
      console.warn('[torq-reporter] reportNow failed:', err);
      return null;
    }
  }

  function startAutoReport(): void {
    if (reportTimer !== null) return;
    firstReport = setTimeout(() => {
      firstReport = null;
      reportNow().catch(() => {});
    }, FIRST_REPORT_DELAY_MS);
    reportTimer = setInterval(() => {
      reportNow().catch(() => {});
    }, REPORT_INTERVAL_MS);
    if (!listening && d.events) {
      // Stays after disposal; with no binding it reports nothing.
      listening = true;
      d.events.addEventListener('visibilitychange', () => {
        if (d.isHidden()) return;
        setTimeout(() => {
          reportNow().catch(() => {});
        }, VISIBLE_REPORT_DELAY_MS);
      });
    }
    console.log(`[torq-reporter] auto-report started, interval=${REPORT_INTERVAL_MS}ms`);
  }

  function disposeTorqReporter(): void {
    generation += 1;
    binding = null;
    if (reportTimer !== null) clearInterval(reportTimer);
    if (firstReport !== null) clearTimeout(firstReport);
    reportTimer = null;
    firstReport = null;
    freeQuietly(client);
    client = null;
    address = null;
    walletName = null;
  }

  return { initTorqReporter, startAutoReport, reportNow, disposeTorqReporter };
}

const reporter = createTorqReporter();

export const initTorqReporter = reporter.initTorqReporter;
export const startAutoReport = reporter.startAutoReport;
export const reportNow = reporter.reportNow;
export const disposeTorqReporter = reporter.disposeTorqReporter;
