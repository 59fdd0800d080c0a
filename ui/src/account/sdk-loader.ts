import type { QuillSdkBindings } from '../../quill-sdk/quill_sdk';
import { APP_VERSION } from '../base/constants';
import { installResilientWS } from './resilient-ws';
import { getApiBase } from '../base/server';

/** The object the evaluated binding script returns; its shapes are declared by the SDK's types. */
export type QuillSdk = QuillSdkBindings;

export const SDK_SCRIPT_NAME = 'quill_sdk.js';
export const SDK_WASM_NAME = 'quill_sdk_bg.wasm';
const SDK_PATH = '/quill-sdk-v2/';
const PROBE_APP_ID = `0x${'0'.repeat(64)}`;

const MEMBERS = [
  'GraphqlBlockData',
  'Miner',
  'MinerAccountData',
  'ResultOfGenMiningKeys',
  'Wallet',
  'ensure_mining_keys_propagated',
  'gen_mining_keys',
  'get_miner_address_by_wallet_name',
  'initSync',
] as const;

export interface SdkLoaderOptions {
  fetch: typeof fetch;
  /** Expected SHA-256 hex digests by file name. */
  digests: Record<string, string>;
  apiBase: () => string;
  version: string;
  installWs: () => void;
}

async function sha256Hex(bytes: ArrayBuffer): Promise<string> {
  // A view rather than the buffer: test environments swap the global ArrayBuffer for another realm's.
  const digest = await crypto.subtle.digest('SHA-256', new Uint8Array(bytes));
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

/**
 * Turns the ES-module binding script into a function body that returns its members, so that it runs
 * without a module loader and with its own address pointing at the server.
 */
export function transformBindingScript(source: string, scriptUrl: string): string {
  let initName = '__wbg_init';
  let body = source.replace(/^[ \t]*export[ \t]+default[ \t]+([A-Za-z_$][\w$]*)[ \t]*;?[ \t]*$/gm, (_m, name: string) => {
    initName = name;
    return '';
  });
  body = body
    .replace(/^([ \t]*)export[ \t]+(?=(?:async[ \t]+function|function|class|const|let|var)\b)/gm, '$1')
    .replace(/^[ \t]*export[ \t]*\{[^}]*\}[ \t]*;?[ \t]*$/gm, '')
    .replace(/import\.meta\.url/g, JSON.stringify(scriptUrl));
  // typeof keeps a member the binding lacks from throwing a ReferenceError.
  const members = MEMBERS.map((name) => `${name}: typeof ${name} === 'undefined' ? undefined : ${name}`);
  members.push(`default: typeof ${initName} === 'undefined' ? undefined : ${initName}`);
  return `${body}\nreturn { ${members.join(', ')} };\n`;
}

export function createSdkLoader(options: SdkLoaderOptions): { load(): Promise<QuillSdk> } {
  let loaded: QuillSdk | null = null;
  let pending: Promise<QuillSdk> | null = null;

  async function loadOnce(): Promise<QuillSdk> {
    options.installWs();
    const base = options.apiBase().replace(/\/api\/?$/, '');
    const query = `?v=${encodeURIComponent(options.version)}`;
    const scriptUrl = `${base}${SDK_PATH}${SDK_SCRIPT_NAME}${query}`;
    const wasmUrl = `${base}${SDK_PATH}${SDK_WASM_NAME}${query}`;

    const scriptRes = await options.fetch(scriptUrl);
    if (!scriptRes.ok) throw new Error(`fetch ${SDK_SCRIPT_NAME}: ${scriptRes.status}`);
    const scriptBytes = await scriptRes.arrayBuffer();
    const wasmRes = await options.fetch(wasmUrl);
    if (!wasmRes.ok) throw new Error(`fetch ${SDK_WASM_NAME}: ${wasmRes.status}`);
    const wasmBytes = await wasmRes.arrayBuffer();

    for (const [name, bytes] of [
      [SDK_SCRIPT_NAME, scriptBytes],
      [SDK_WASM_NAME, wasmBytes],
    ] as const) {
      const expected = (options.digests[name] ?? '').toLowerCase();
      const actual = await sha256Hex(bytes);
      if (!expected || actual !== expected) {
        throw new Error(`SDK integrity check failed for ${name}`);
      }
    }

    const body = transformBindingScript(new TextDecoder().decode(scriptBytes), scriptUrl);
    const sdk = new Function(body)() as { [K in keyof QuillSdk]?: unknown } | undefined;
    if (!sdk || typeof sdk.default !== 'function') throw new Error('SDK initialiser is not a function');

    const init = sdk.default as (module: ArrayBuffer) => Promise<unknown>;
    const initResult = await init(wasmBytes);
    if (initResult === null || initResult === undefined) throw new Error('WASM init returned null/undefined');

    if (typeof sdk.gen_mining_keys === 'function') {
      try {
        const probe: unknown = (sdk.gen_mining_keys as (appId: string) => unknown)(PROBE_APP_ID);
        // The answer plays no part; only a throw from unwired exports does.
        if (probe instanceof Promise) probe.catch(() => {});
      } catch (err) {
        if (err instanceof TypeError && err.message.includes('undefined')) {
          throw new Error(`WASM verification failed: ${err.message}`, { cause: err });
        }
      }
    }
    return sdk as unknown as QuillSdk;
  }

  return {
    load(): Promise<QuillSdk> {
      if (loaded) return Promise.resolve(loaded);
      if (pending) return pending;
      pending = loadOnce().then(
        (sdk) => {
          loaded = sdk;
          pending = null;
          return sdk;
        },
        (err: unknown) => {
          pending = null;
          console.error('[sdk-loader] FATAL:', err);
          throw err;
        },
      );
      return pending;
    },
  };
}

const defaultLoader = createSdkLoader({
  fetch: (input, init) => fetch(input, init),
  digests: typeof __QUILL_SDK_DIGESTS__ === 'undefined' ? {} : __QUILL_SDK_DIGESTS__,
  apiBase: getApiBase,
  version: APP_VERSION,
  installWs: installResilientWS,
});

/** The one shared SDK instance; the first caller triggers the load, a failed load is retried afresh. */
export function loadQuillSdk(): Promise<QuillSdk> {
  return defaultLoader.load();
}
