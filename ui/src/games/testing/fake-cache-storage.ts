// An in-memory Cache Storage for jsdom tests: the subset the game file store uses, with query-less
// matching and per-cache lookups.
interface Stored {
  url: string;
  status: number;
  headers: [string, string][];
  body: ArrayBuffer;
}

const absolute = (request: RequestInfo | URL) =>
  new URL(typeof request === 'string' || request instanceof URL ? String(request) : request.url, location.href);

const keyOf = (url: URL, ignoreSearch: boolean) => (ignoreSearch ? `${url.origin}${url.pathname}` : url.href);

function replay(stored: Stored): Response {
  return new Response(stored.body.slice(0), { status: stored.status, headers: stored.headers });
}

export class FakeCache {
  readonly entries = new Map<string, Stored>();

  async put(request: RequestInfo | URL, response: Response): Promise<void> {
    const url = absolute(request);
    if (!/^https?:$/.test(url.protocol)) throw new TypeError('Request scheme is not http(s)');
    const body = await response.arrayBuffer();
    this.entries.set(url.href, { url: url.href, status: response.status, headers: [...response.headers], body });
  }

  async match(request: RequestInfo | URL, options: CacheQueryOptions = {}): Promise<Response | undefined> {
    const wanted = keyOf(absolute(request), !!options.ignoreSearch);
    for (const stored of this.entries.values())
      if (keyOf(new URL(stored.url), !!options.ignoreSearch) === wanted) return replay(stored);
    return undefined;
  }

  async keys(): Promise<Request[]> {
    return [...this.entries.keys()].map((url) => new Request(url));
  }

  async delete(request: RequestInfo | URL): Promise<boolean> {
    return this.entries.delete(absolute(request).href);
  }
}

export class FakeCacheStorage {
  readonly caches = new Map<string, FakeCache>();

  async open(name: string): Promise<FakeCache> {
    let cache = this.caches.get(name);
    if (!cache) {
      cache = new FakeCache();
      this.caches.set(name, cache);
    }
    return cache;
  }

  async has(name: string): Promise<boolean> {
    return this.caches.has(name);
  }

  async delete(name: string): Promise<boolean> {
    return this.caches.delete(name);
  }

  async keys(): Promise<string[]> {
    return [...this.caches.keys()];
  }

  async match(request: RequestInfo | URL, options: MultiCacheQueryOptions = {}): Promise<Response | undefined> {
    const names = options.cacheName ? [options.cacheName] : [...this.caches.keys()];
    for (const name of names) {
      const hit = await this.caches.get(name)?.match(request, options);
      if (hit) return hit;
    }
    return undefined;
  }
}
