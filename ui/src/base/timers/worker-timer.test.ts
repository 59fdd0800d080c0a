import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTimerTable } from './timer-table';
import {
  type TimerWorker,
  inPageTimerWorker,
  setTimerWorkerFactory,
  startDeferredWorkerTimer,
  startWorkerTimer,
  stopWorkerTimer,
} from './worker-timer';

beforeEach(() => {
  vi.useFakeTimers();
  setTimerWorkerFactory(inPageTimerWorker);
});
afterEach(() => {
  setTimerWorkerFactory(null);
  vi.useRealTimers();
});

describe('session timer worker', () => {
  it('runs exactly one timer per id: a restart replaces the old one', () => {
    const first = vi.fn();
    const second = vi.fn();
    startWorkerTimer('countdown', 1000, first);
    startWorkerTimer('countdown', 500, second);
    vi.advanceTimersByTime(2000);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(4);
    stopWorkerTimer('countdown');
    vi.advanceTimersByTime(2000);
    expect(second).toHaveBeenCalledTimes(4);
  });

  it('ignores stopping an id that is not running and keeps the others', () => {
    const tick = vi.fn();
    startWorkerTimer('chainPoll', 30000, tick);
    stopWorkerTimer('autoTap');
    vi.advanceTimersByTime(30000);
    expect(tick).toHaveBeenCalledTimes(1);
  });

  it('creates the worker once, on first use', () => {
    const make = vi.fn(inPageTimerWorker);
    setTimerWorkerFactory(make);
    stopWorkerTimer('reward');
    expect(make).not.toHaveBeenCalled();
    startWorkerTimer('reward', 15000, () => {});
    startWorkerTimer('autoTap', 200, () => {});
    expect(make).toHaveBeenCalledTimes(1);
  });

  it('moves the running timers to page timers when the worker script fails to load, logging once', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const broken: TimerWorker = { onmessage: null, onerror: null, postMessage: vi.fn(), terminate: vi.fn() };
    setTimerWorkerFactory(() => broken);
    const countdown = vi.fn();
    const stopped = vi.fn();
    startWorkerTimer('countdown', 1000, countdown);
    startWorkerTimer('chainPoll', 30000, stopped);
    stopWorkerTimer('chainPoll');
    const fail = broken.onerror as (event: unknown) => void;
    fail(new Event('error'));
    fail(new Event('error'));
    const tap = vi.fn();
    startWorkerTimer('autoTap', 200, tap);
    vi.advanceTimersByTime(30000);
    expect(countdown).toHaveBeenCalledTimes(30);
    expect(tap).toHaveBeenCalledTimes(150);
    expect(stopped).not.toHaveBeenCalled();
    expect(broken.postMessage).toHaveBeenCalledTimes(3);
    expect(broken.terminate).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls.filter(([line]) => String(line).startsWith('[worker-timer]'))).toHaveLength(1);
  });
});

describe('timer table (worker side)', () => {
  it.each([
    [{ type: 'start', id: 'x', interval: 0 }],
    [{ type: 'start', id: '', interval: 100 }],
    [{ type: 'start', interval: 100 }],
    [{ type: 'start', id: 'x' }],
    [null],
  ])('ignores an incomplete start %j', (command) => {
    const post = vi.fn();
    createTimerTable(post, { setInterval: (fn, ms) => setInterval(fn, ms), clearInterval: (h) => clearInterval(h as number) })(command);
    vi.advanceTimersByTime(1000);
    expect(post).not.toHaveBeenCalled();
  });

  it('stopAll clears every timer', () => {
    const post = vi.fn();
    const handle = createTimerTable(post, { setInterval: (fn, ms) => setInterval(fn, ms), clearInterval: (h) => clearInterval(h as number) });
    handle({ type: 'start', id: 'a', interval: 100 });
    handle({ type: 'start', id: 'b', interval: 100 });
    vi.advanceTimersByTime(100);
    expect(post.mock.calls).toEqual([[{ id: 'a' }], [{ id: 'b' }]]);
    handle({ type: 'stopAll' });
    vi.advanceTimersByTime(1000);
    expect(post).toHaveBeenCalledTimes(2);
  });
});

describe('timers that need the worker only once the window hides', () => {
  const setVisibility = (state: DocumentVisibilityState) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    document.dispatchEvent(new Event('visibilitychange'));
  };
  afterEach(() => setVisibility('visible'));

  it('run on the page while shown and move to the worker, keeping their pace, when the window hides', () => {
    const make = vi.fn(inPageTimerWorker);
    setTimerWorkerFactory(make);
    const poll = vi.fn();
    const stopped = vi.fn();
    startDeferredWorkerTimer('update-poll', 1000, poll);
    startDeferredWorkerTimer('other', 1000, stopped);
    stopWorkerTimer('other');
    vi.advanceTimersByTime(3000);
    expect(poll).toHaveBeenCalledTimes(3);
    expect(make).not.toHaveBeenCalled();

    setVisibility('hidden');
    // Not within the change itself: a page being left turns hidden too and must start no worker.
    expect(make).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(make).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(3000);
    expect(poll).toHaveBeenCalledTimes(6);
    expect(stopped).not.toHaveBeenCalled();
    stopWorkerTimer('update-poll');
    vi.advanceTimersByTime(3000);
    expect(poll).toHaveBeenCalledTimes(6);
  });

  it('join a worker that already runs, and start it at once in a hidden window', () => {
    const make = vi.fn(inPageTimerWorker);
    setTimerWorkerFactory(make);
    setVisibility('hidden');
    const tick = vi.fn();
    startDeferredWorkerTimer('daily', 500, tick);
    expect(make).toHaveBeenCalledTimes(1);
    setVisibility('visible');
    startDeferredWorkerTimer('update-poll', 500, tick);
    vi.advanceTimersByTime(1000);
    expect(tick).toHaveBeenCalledTimes(4);
    expect(make).toHaveBeenCalledTimes(1);
  });
});
