import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SoundEngineImpl } from './sound-engine';

/** Just enough of the audio graph to see which effects start. */
class FakeAudioContext {
  static started: string[] = [];
  state = 'running';
  currentTime = 1;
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
  resume = () => Promise.resolve();
}

beforeEach(() => {
  localStorage.clear();
  FakeAudioContext.started = [];
  vi.stubGlobal('AudioContext', FakeAudioContext);
});
afterEach(() => vi.unstubAllGlobals());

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
