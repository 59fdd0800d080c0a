import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createSdkLoader, transformBindingScript, type SdkLoaderOptions } from './sdk-loader';

const fixtureScript = readFileSync(resolve(__dirname, '../../tests/fixtures/quill_sdk_fixture.js'), 'utf8');
// The smallest valid WebAssembly module: magic and version only.
const emptyWasm = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
const sha256 = (data: string | Uint8Array) => createHash('sha256').update(data).digest('hex');

interface Served {
  script: string | Uint8Array<ArrayBuffer>;
  wasm: Uint8Array<ArrayBuffer>;
  scriptStatus?: number;
}

function setup(served: Served, digests?: Record<string, string>) {
  const fetchMock = vi.fn(async (input: RequestInfo | URL) => {
    const url = String(input);
    if (url.includes('quill_sdk.js')) {
      return new Response(served.script, { status: served.scriptStatus ?? 200 });
    }
    return new Response(served.wasm);
  });
  const installWs = vi.fn();
  const options: SdkLoaderOptions = {
    fetch: fetchMock as unknown as typeof fetch,
    digests: digests ?? { 'quill_sdk.js': sha256(served.script), 'quill_sdk_bg.wasm': sha256(served.wasm) },
    apiBase: () => 'http://127.0.0.1:8787/api',
    version: '1.6.32',
    installWs,
  };
  return { loader: createSdkLoader(options), fetchMock, installWs };
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('loadQuillSdk', () => {
  it('shares one load between concurrent callers and fetches both files with the version', async () => {
    const { loader, fetchMock, installWs } = setup({ script: fixtureScript, wasm: emptyWasm });
    const [a, b] = await Promise.all([loader.load(), loader.load()]);
    expect(a).toBe(b);
    expect(await loader.load()).toBe(a);
    expect(fetchMock.mock.calls.map((c) => String(c[0]))).toEqual([
      'http://127.0.0.1:8787/quill-sdk-v2/quill_sdk.js?v=1.6.32',
      'http://127.0.0.1:8787/quill-sdk-v2/quill_sdk_bg.wasm?v=1.6.32',
    ]);
    expect(installWs).toHaveBeenCalledTimes(1);
  });

  it('evaluates the transformed glue with its members and its own address', async () => {
    const { loader } = setup({ script: fixtureScript, wasm: emptyWasm });
    const sdk = await loader.load();
    expect(typeof sdk.Miner).toBe('function');
    expect(typeof sdk.initSync).toBe('function');
    const keys = (await sdk.gen_mining_keys('0xabc')) as unknown as { public: string };
    expect(keys.public).toBe('abc');
    const addr = await sdk.get_miner_address_by_wallet_name({
      client_config: { network: { endpoints: [] } },
      wallet_name: 'alice',
    });
    expect(addr).toBe('0:alice');
  });

  it('reports a failed script fetch by its status', async () => {
    const { loader } = setup({ script: fixtureScript, wasm: emptyWasm, scriptStatus: 404 });
    await expect(loader.load()).rejects.toThrow('fetch quill_sdk.js: 404');
    expect(console.error).toHaveBeenCalledWith('[sdk-loader] FATAL:', expect.any(Error));
  });

  it.each([
    ['script', 'quill_sdk.js'],
    ['module', 'quill_sdk_bg.wasm'],
  ])('runs nothing when the %s differs from its digest', async (_what, file) => {
    const evil = `globalThis.__sdkRan = true;\n${fixtureScript}`;
    const served = { script: evil, wasm: emptyWasm };
    const digests = {
      'quill_sdk.js': file === 'quill_sdk.js' ? sha256(fixtureScript) : sha256(evil),
      'quill_sdk_bg.wasm': file === 'quill_sdk_bg.wasm' ? sha256(new Uint8Array([1])) : sha256(emptyWasm),
    };
    const { loader } = setup(served, digests);
    const instantiate = vi.spyOn(WebAssembly, 'instantiate');
    await expect(loader.load()).rejects.toThrow(`SDK integrity check failed for ${file}`);
    expect((globalThis as { __sdkRan?: boolean }).__sdkRan).toBeUndefined();
    expect(instantiate).not.toHaveBeenCalled();
  });

  it('fails the integrity check when no digests were built in', async () => {
    const { loader } = setup({ script: fixtureScript, wasm: emptyWasm }, {});
    await expect(loader.load()).rejects.toThrow('SDK integrity check failed for quill_sdk.js');
  });

  it('starts afresh after a failure', async () => {
    const served: Served = { script: fixtureScript, wasm: emptyWasm, scriptStatus: 503 };
    const { loader, fetchMock } = setup(served, {
      'quill_sdk.js': sha256(fixtureScript),
      'quill_sdk_bg.wasm': sha256(emptyWasm),
    });
    await expect(loader.load()).rejects.toThrow('fetch quill_sdk.js: 503');
    served.scriptStatus = 200;
    await expect(loader.load()).resolves.toBeTruthy();
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it.each([
    [
      'no initialiser',
      fixtureScript.replace('export default __wbg_init;', '').replace(/__wbg_init/g, 'boot'),
      'SDK initialiser is not a function',
    ],
    [
      'an initialiser that yields nothing',
      fixtureScript.replace('return wasm;\n}\n\nexport {', 'return undefined;\n}\n\nexport {'),
      'WASM init returned null/undefined',
    ],
    [
      'unwired exports',
      fixtureScript.replace('wasm = { marker: Object.keys', 'return { marker: Object.keys'),
      'WASM verification failed: ',
    ],
  ])('fails for %s', async (_name, script, message) => {
    const { loader } = setup({ script, wasm: emptyWasm });
    await expect(loader.load()).rejects.toThrow(message);
  });
});

describe('transformBindingScript', () => {
  it('leaves no module syntax behind', () => {
    const body = transformBindingScript(fixtureScript, 'http://s/quill_sdk.js?v=1');
    expect(body).not.toMatch(/^\s*export\b/m);
    expect(body).not.toContain('import.meta');
    expect(body).toContain('"http://s/quill_sdk.js?v=1"');
    expect(() => new Function(body)).not.toThrow();
  });

  it('uses the name given by the default export line', () => {
    const src = 'async function boot(m) { return m; }\nexport default boot;\n';
    const sdk = new Function(transformBindingScript(src, 'x'))() as { default: unknown; Miner: unknown };
    expect(typeof sdk.default).toBe('function');
    expect(sdk.Miner).toBeUndefined();
  });
});

const sdkDist = resolve(__dirname, '../../../sdk/dist');
const realBuild = existsSync(resolve(sdkDist, 'quill_sdk.js')) && existsSync(resolve(sdkDist, 'quill_sdk_bg.wasm'));

describe.skipIf(!realBuild)('the real SDK build', () => {
  it('loads, initialises and passes the probe', async () => {
    const script = readFileSync(resolve(sdkDist, 'quill_sdk.js'));
    const wasm = new Uint8Array(readFileSync(resolve(sdkDist, 'quill_sdk_bg.wasm')));
    const digestsFile = resolve(sdkDist, 'digests.json');
    const digests = existsSync(digestsFile)
      ? (JSON.parse(readFileSync(digestsFile, 'utf8')) as Record<string, string>)
      : undefined;
    const { loader } = setup({ script: new Uint8Array(script), wasm }, digests);
    const sdk = await loader.load();
    expect(typeof sdk.default).toBe('function');
    expect(typeof sdk.gen_mining_keys).toBe('function');
  });
});
