import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SoundEngineImpl } from './sound-engine';

/** Just enough of the audio graph to see which effects start and when the context sleeps. */
class FakeAudioContext {
  static started: string[] = [];
  static last: FakeAudioContext | null = null;
  state = 'running';
  private readonly born = Date.now();
  get currentTime() {
    return 1 + (Date.now() - this.born) / 1000;
  }
  sampleRate = 8000;
  destination = {};
  private param = () => ({ value: 0, setValueAtTime() {}, exponentialRampToValueAtTime() {}, linearRampToValueAtTime() {} });
  private node = (kind: string) => ({
    kind,
    gain: this.param(),
    frequency: this.param(),
    Q: this.param(),
    threshold: this.param(),
    ratio: this.param(),
    attack: this.param(),
    release: this.param(),
    connect() {},
    start: () => FakeAudioContext.started.push(kind),
    stop() {},
  });
  createGain = () => this.node('gain');
  createDynamicsCompressor = () => this.node('compressor');
  createOscillator = () => this.node('oscillator');
  createBiquadFilter = () => this.node('filter');
  createBufferSource = () => this.node('noise');
  createBuffer = (_c: number, length: number) => ({ getChannelData: () => new Float32Array(length) });
  suspend = vi.fn((): Promise<void> => {
    this.state = 'suspended';
    return Promise.resolve();
  });
  resume = vi.fn((): Promise<void> => {
    this.state = 'running';
    return Promise.resolve();
  });
  constructor() {
    FakeAudioContext.last = this;
  }
}

function setVisibility(state: DocumentVisibilityState): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  FakeAudioContext.started = [];
  FakeAudioContext.last = null;
  vi.stubGlobal('AudioContext', FakeAudioContext);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  Reflect.deleteProperty(document, 'visibilityState');
});

describe('SoundEngine', () => {
  it.each([
    ['{"sfxVolume":1.7,"masterVolume":-2,"muted":true}', { sfxVolume: 1, masterVolume: 0, musicVolume: 0.95, muted: true }],
    ['{"sfxVolume":"loud","muted":"yes"}', { sfxVolume: 0.7, masterVolume: 0.9, musicVolume: 0.95, muted: false }],
    ['not json', { sfxVolume: 0.7, masterVolume: 0.9, musicVolume: 0.95, muted: false }],
  ])('loads %s as clamped settings', (stored, expected) => {
    localStorage.setItem('mining_app_sound_prefs', stored);
    expect(new SoundEngineImpl().state).toMatchObject(expected);
  });

  it('plays known effects only after init and while not muted', () => {
    const engine = new SoundEngineImpl();
    engine.play('uiClick');
    expect(FakeAudioContext.started).toEqual([]);
    expect(engine.init()).toBe(true);
    engine.play('uiClick');
    engine.play('screenTransition');
    engine.play('fanfare');
    engine.play('constructor');
    expect(FakeAudioContext.started).toEqual(['oscillator', 'noise']);

    localStorage.setItem('mining_app_sound_prefs', '{"muted":true}');
    const muted = new SoundEngineImpl();
    muted.init();
    muted.play('uiClick');
    expect(FakeAudioContext.started).toHaveLength(2);
  });

  it('reports a missing audio graph and stays silent', () => {
    vi.stubGlobal('AudioContext', undefined);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const engine = new SoundEngineImpl();
    expect(engine.init()).toBe(false);
    expect(warn).toHaveBeenCalledWith('[SoundEngine] Web Audio API not available:', expect.any(Error));
    expect(() => engine.play('uiClick')).not.toThrow();
  });

  it('clamps, saves and announces a new effects volume once per subscriber', () => {
    const engine = new SoundEngineImpl();
    const a = vi.fn();
    const b = vi.fn(() => {
      throw new Error('subscriber bug');
    });
    const off = engine.onSfxVolumeChange(a);
    engine.onSfxVolumeChange(b);
    engine.setSfxVolume(3);
    expect(a).toHaveBeenCalledTimes(1);
    expect(a).toHaveBeenCalledWith(1);
    expect(b).toHaveBeenCalledWith(1);
    expect(JSON.parse(localStorage.getItem('mining_app_sound_prefs')!)).toMatchObject({ sfxVolume: 1 });
    off();
    engine.setSfxVolume(0.2);
    expect(a).toHaveBeenCalledTimes(1);
  });
});

describe('SoundEngine while quiet', () => {
  function running(): { engine: SoundEngineImpl; ctx: FakeAudioContext } {
    const engine = new SoundEngineImpl();
    engine.init();
    return { engine, ctx: FakeAudioContext.last! };
  }

  function deferred(): { promise: Promise<void>; resolve: () => void } {
    let resolve!: () => void;
    const promise = new Promise<void>((r) => (resolve = r));
    return { promise, resolve };
  }

  it('suspends the context once the last sound has ended and the idle delay passed', async () => {
    const { engine, ctx } = running();
    engine.play('screenTransition');
    await vi.advanceTimersByTimeAsync(1000);
    // The click restarts the wait from its own end, 0.06 s after it starts.
    engine.play('uiClick');
    await vi.advanceTimersByTimeAsync(2000);
    expect(ctx.suspend).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(60);
    expect(ctx.suspend).toHaveBeenCalledTimes(1);
    expect(ctx.state).toBe('suspended');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(ctx.suspend).toHaveBeenCalledTimes(1);
  });

  it('resumes a suspended context before playing, once for sounds that arrive meanwhile', async () => {
    const { engine, ctx } = running();
    await vi.advanceTimersByTimeAsync(2000);
    expect(ctx.state).toBe('suspended');

    const resumed = deferred();
    ctx.resume.mockImplementationOnce(() => {
      void resumed.promise.then(() => (ctx.state = 'running'));
      return resumed.promise;
    });
    engine.play('uiClick');
    // Asked inside the click itself, where the browser allows it.
    expect(ctx.resume).toHaveBeenCalledTimes(1);
    engine.play('screenTransition');
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeAudioContext.started).toEqual([]);

    resumed.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeAudioContext.started).toEqual(['oscillator', 'noise']);
    expect(ctx.resume).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(2210);
    expect(ctx.suspend).toHaveBeenCalledTimes(2);
  });

  it('unlocks on the first input although the resume asked before any gesture never settles', async () => {
    const engine = new SoundEngineImpl();
    engine.init();
    const ctx = FakeAudioContext.last!;
    ctx.state = 'suspended';
    // Outside a gesture the browser leaves the promise pending; inside one it runs the context.
    ctx.resume.mockImplementationOnce(() => new Promise<void>(() => {}));
    engine.resume();
    engine.play('uiClick');
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeAudioContext.started).toEqual([]);

    engine.resume();
    expect(ctx.resume).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.state).toBe('running');
    engine.play('uiClick');
    expect(FakeAudioContext.started).toEqual(['oscillator']);
  });

  it('lets a suspend in progress finish before resuming for a new sound', async () => {
    const { engine, ctx } = running();
    const suspended = deferred();
    ctx.suspend.mockImplementationOnce(() => {
      void suspended.promise.then(() => (ctx.state = 'suspended'));
      return suspended.promise;
    });
    await vi.advanceTimersByTimeAsync(2000);
    expect(ctx.suspend).toHaveBeenCalledTimes(1);

    engine.play('uiClick');
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.resume).not.toHaveBeenCalled();
    expect(FakeAudioContext.started).toEqual([]);

    suspended.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.resume).toHaveBeenCalledTimes(1);
    expect(ctx.state).toBe('running');
    expect(FakeAudioContext.started).toEqual(['oscillator']);
  });

  it('suspends as soon as the page is hidden and waits for a sound to resume', async () => {
    const { engine, ctx } = running();
    engine.play('uiClick');
    setVisibility('hidden');
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.suspend).toHaveBeenCalledTimes(1);
    expect(ctx.state).toBe('suspended');

    setVisibility('visible');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(ctx.resume).not.toHaveBeenCalled();
    expect(ctx.suspend).toHaveBeenCalledTimes(1);

    engine.play('uiClick');
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.resume).toHaveBeenCalledTimes(1);
    expect(FakeAudioContext.started).toEqual(['oscillator', 'oscillator']);
  });

  it('logs a failing suspend or resume and still plays', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { engine, ctx } = running();
    const suspendError = new Error('suspend refused');
    ctx.suspend.mockImplementationOnce(() => Promise.reject(suspendError));
    await vi.advanceTimersByTimeAsync(2000);
    expect(warn).toHaveBeenCalledWith('[SoundEngine] suspend failed:', suspendError);
    engine.play('uiClick');

    ctx.state = 'suspended';
    const resumeError = new Error('resume refused');
    ctx.resume.mockImplementationOnce(() => Promise.reject(resumeError));
    expect(() => engine.play('uiClick')).not.toThrow();
    await vi.advanceTimersByTimeAsync(0);
    expect(warn).toHaveBeenCalledWith('[SoundEngine] resume failed:', resumeError);
    expect(FakeAudioContext.started).toEqual(['oscillator', 'oscillator']);

    ctx.resume.mockImplementationOnce(() => {
      throw new Error('thrown, not rejected');
    });
    engine.play('uiClick');
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeAudioContext.started).toHaveLength(3);
  });

  it('plays on a context without suspend and resume', async () => {
    const { engine, ctx } = running();
    Object.assign(ctx, { suspend: undefined, resume: undefined, state: 'suspended' });
    engine.resume();
    engine.play('uiClick');
    setVisibility('hidden');
    await vi.advanceTimersByTimeAsync(5000);
    engine.play('screenTransition');
    await vi.advanceTimersByTimeAsync(5000);
    expect(FakeAudioContext.started).toEqual(['oscillator', 'noise']);
  });
});
