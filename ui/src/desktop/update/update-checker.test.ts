import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../../tests/support/fake-host';
import { UPDATE_POLL_MS, UpdateChecker, type UpdateCheckerDeps } from './update-checker';
import { compareVersions, splitReleaseNotes } from './versions';

const info = (over: Record<string, unknown> = {}) => ({
  deskapp: '1.6.33', apk: '1.6.33', web: '1.6.33', minSupported: '1.0.0', notes: '', ...over,
});

function makeChecker(platform: 'deskapp' | 'apk' | 'web', over: Partial<UpdateCheckerDeps> = {}) {
  const timers = new Map<string, () => void>();
  const deps = {
    fetch: vi.fn(async () => new Response(JSON.stringify(info()), { status: 200 })),
    now: () => 1_000,
    startTimer: vi.fn((id: string, _ms: number, callback: () => void) => void timers.set(id, callback)),
    stopTimer: vi.fn((id: string) => void timers.delete(id)),
    platform: () => platform,
    system: () => 'linux' as const,
    apiBase: () => 'http://127.0.0.1:8787/api',
    openExternal: vi.fn(async () => {}),
    navigate: vi.fn(),
    reload: vi.fn(),
    ...over,
  };
  return { checker: new UpdateChecker(deps), deps, timers };
}

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

describe('compareVersions and splitReleaseNotes', () => {
  it.each([
    ['1.6.33', '1.6.32', 1],
    ['1.6.32.9', '1.6.32', 0],
    ['1.7', '1.6.32', 1],
    ['1.6.32', '1.6.32', 0],
    ['1.x.0', '1.0.0', 0],
    ['1.10.0', '1.9.9', 1],
    // Parts too large for a number still order as numbers; a negative part counts as 0 (as the host does).
    ['1.6.99999999999999999999', '1.6.32', 1],
    ['1.6.99999999999999999999', '1.6.100000000000000000000', -1],
    ['1.6.-1', '1.6.0', 0],
    ['1.6.007', '1.6.7', 0],
  ])('%s vs %s', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });

  it.each([
    ['', []],
    ['   ', []],
    ['- one\n• two\n* three\n', ['one', 'two', 'three']],
    ['a | b | c | d | e', ['a', 'b', 'c', 'd', 'e']],
    ['single line', ['single line']],
    ['x\r\n\r\n-   y', ['x', 'y']],
  ])('splits %j', (text, lines) => {
    expect(splitReleaseNotes(text)).toEqual(lines);
  });
});

describe('update checker', () => {
  it('polls at once and every five minutes on the worker timer, once however often it starts', async () => {
    const { checker, deps, timers } = makeChecker('web');
    checker.start();
    checker.start();
    await vi.waitFor(() => expect(checker.getState().available).toBe(true));
    expect(deps.startTimer).toHaveBeenCalledTimes(1);
    expect(deps.startTimer).toHaveBeenCalledWith('update-check', UPDATE_POLL_MS, expect.any(Function));
    expect(deps.fetch).toHaveBeenCalledWith('http://127.0.0.1:8787/api/version', { cache: 'no-store' });
    timers.get('update-check')?.();
    expect(deps.fetch).toHaveBeenCalledTimes(2);
    checker.stop();
    expect(timers.size).toBe(0);
  });

  it.each([
    ['an error status', async () => new Response('{}', { status: 500 })],
    ['not JSON', async () => new Response('<html>', { status: 200 })],
    ['no minSupported', async () => new Response(JSON.stringify({ web: '9.0.0' }), { status: 200 })],
    ['a network failure', async () => Promise.reject(new Error('offline'))],
  ])('keeps its state on %s', async (_name, fetch) => {
    const { checker } = makeChecker('web', { fetch: vi.fn(fetch) });
    checker.applyInfo(info());
    const before = checker.getState();
    expect(await checker.check()).toBe(before);
  });

  it('picks the platform entry and marks forced below minSupported', () => {
    const { checker } = makeChecker('apk');
    const seen: boolean[] = [];
    checker.subscribe(() => {
      throw new Error('a failing listener');
    });
    checker.subscribe((s) => seen.push(s.forced));
    checker.applyInfo(info({ apk: '1.6.32', deskapp: '2.0.0', minSupported: '1.7.0' }));
    expect(checker.getState()).toMatchObject({ latest: '1.6.32', available: false, forced: true, lastCheckedAt: 1_000 });
    expect(seen).toEqual([true]);
  });

  it('desktop: installs through the host with progress, then restarts', async () => {
    const host = installFakeHost();
    host.results.set('updater.check', { available: true, version: '1.6.33' });
    const phases: string[] = [];
    const invoke = host.invoke;
    host.invoke = (command, args) => {
      if (command === 'updater.install') {
        host.emit('updater://progress', { event: 'Started', data: { contentLength: 200 } });
        host.emit('updater://progress', { event: 'Progress', data: { chunkLength: 50 } });
        host.emit('updater://progress', { event: 'Progress', data: { chunkLength: 150 } });
        host.emit('updater://progress', { event: 'Finished' });
      }
      return invoke(command, args);
    };
    const { checker, deps } = makeChecker('deskapp');
    checker.subscribe((s) => s.install && phases.push(`${s.install.phase} ${s.install.received}/${s.install.total}`));
    await checker.applyUpdate();
    expect(host.calls.map((c) => c.command)).toEqual(['updater.check', 'updater.install', 'process.restart']);
    expect(phases).toEqual([
      'downloading 0/null', 'downloading 0/200', 'downloading 50/200', 'downloading 200/200',
      'installing 200/200', 'restarting 200/200',
    ]);
    expect(deps.openExternal).not.toHaveBeenCalled();
  });

  it.each([
    ['the host finds nothing newer (manifest older than the version information)', null, 'linux', '/download/tapquarry-latest-linux-x86_64.tar.gz'],
    ['the download fails', new Error('download failed: Timeout was reached'), 'linux', '/download/tapquarry-latest-linux-x86_64.tar.gz'],
    ['the Windows installer cannot be fetched', new Error('download failed: the connection broke (error 12030)'), 'windows', '/download/Tapquarry-latest-setup.exe'],
  ] as const)('desktop: falls back to the download when %s', async (_name, outcome, system, path) => {
    const host = installFakeHost();
    if (outcome instanceof Error) {
      host.results.set('updater.check', { available: true, version: '1.6.33' });
      host.failing.set('updater.install', outcome);
    }
    const { checker, deps } = makeChecker('deskapp', { system: () => system });
    checker.applyInfo(info());
    await checker.applyUpdate();
    expect(deps.openExternal).toHaveBeenCalledWith(`http://127.0.0.1:8787${path}`);
    expect(host.calls.map((c) => c.command)).not.toContain('process.restart');
    expect(checker.getState()).toMatchObject({ installerOpened: true, install: null, refused: null });
    expect(vi.mocked(console.warn).mock.calls.some(([m]) => String(m).startsWith('[updater] plugin failed'))).toBe(outcome !== null);
  });

  it('desktop: a refused release is reported and never followed by a download', async () => {
    const host = installFakeHost();
    host.results.set('updater.check', { available: true, version: '1.6.33' });
    host.failing.set('updater.install', new Error('update refused: signature does not match the file'));
    const { checker, deps } = makeChecker('deskapp');
    checker.applyInfo(info());
    await checker.applyUpdate();
    expect(deps.openExternal).not.toHaveBeenCalled();
    expect(deps.navigate).not.toHaveBeenCalled();
    expect(checker.getState()).toMatchObject({
      installerOpened: false, install: null, refused: 'update refused: signature does not match the file',
    });
  });

  it('desktop: a failing external open navigates to the download', async () => {
    installFakeHost();
    const { checker, deps } = makeChecker('deskapp', { openExternal: vi.fn(async () => Promise.reject(new Error('no'))) });
    await checker.applyUpdate();
    expect(deps.navigate).toHaveBeenCalledWith('http://127.0.0.1:8787/download/tapquarry-latest-linux-x86_64.tar.gz');
  });

  it('web: reloads; quitForInstall closes the host window only inside the host', async () => {
    const { checker, deps } = makeChecker('web');
    await checker.applyUpdate();
    expect(deps.reload).toHaveBeenCalled();
    await checker.quitForInstall();
    const host = installFakeHost();
    await checker.quitForInstall();
    expect(host.calls).toEqual([{ command: 'window.close' }]);
  });
});
