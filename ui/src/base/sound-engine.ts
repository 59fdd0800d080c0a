export const LS_SOUND_PREFS = 'mining_app_sound_prefs';

export type EffectName = 'uiClick' | 'screenTransition';

export interface SoundSettings {
  sfxVolume: number;
  musicVolume: number;
  masterVolume: number;
  muted: boolean;
}

const DEFAULTS: SoundSettings = { sfxVolume: 0.7, musicVolume: 0.95, masterVolume: 0.9, muted: false };

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

function loadSettings(): SoundSettings {
  const settings = { ...DEFAULTS };
  try {
    const raw = localStorage.getItem(LS_SOUND_PREFS);
    if (!raw) return settings;
    const parsed: unknown = JSON.parse(raw);
    if (!parsed || typeof parsed !== 'object') return settings;
    const stored = parsed as Record<string, unknown>;
    for (const key of ['sfxVolume', 'musicVolume', 'masterVolume'] as const) {
      const v = stored[key];
      if (typeof v === 'number' && Number.isFinite(v)) settings[key] = clamp01(v);
    }
    if (typeof stored.muted === 'boolean') settings.muted = stored.muted;
  } catch {
    // unreadable: defaults
  }
  return settings;
}

type AudioContextCtor = new () => AudioContext;

function audioContextCtor(): AudioContextCtor | undefined {
  const w = globalThis as { AudioContext?: AudioContextCtor; webkitAudioContext?: AudioContextCtor };
  return w.AudioContext ?? w.webkitAudioContext;
}

interface Graph {
  ctx: AudioContext;
  sfx: GainNode;
  music: GainNode;
  master: GainNode;
}

/** Quiet time after the last sound before the context is suspended. */
export const IDLE_SUSPEND_MS = 2000;

export interface SoundEngineOptions {
  idleMs?: number;
}

/** Interface effects synthesised on the audio graph; no sound files. */
export class SoundEngineImpl {
  private settings: SoundSettings = loadSettings();
  private graph: Graph | null = null;
  private readonly sfxListeners = new Set<(v: number) => void>();
  private readonly idleMs: number;
  private idleTimer: ReturnType<typeof setTimeout> | null = null;
  // Context time at which the last scheduled sound ends.
  private quietAt = 0;
  // In-flight suspend or resume; the next one waits for it so they apply in order.
  private transition: Promise<void> | null = null;
  private transitionKind: 'suspend' | 'resume' | null = null;

  constructor(options: SoundEngineOptions = {}) {
    this.idleMs = options.idleMs ?? IDLE_SUSPEND_MS;
  }

  get initialized(): boolean {
    return this.graph !== null;
  }

  get state(): SoundSettings & { initialized: boolean } {
    return { ...this.settings, initialized: this.initialized };
  }

  init(): boolean {
    if (this.graph) return true;
    try {
      const Ctor = audioContextCtor();
      if (!Ctor) throw new Error('AudioContext is missing');
      const ctx = new Ctor();
      const sfx = ctx.createGain();
      const music = ctx.createGain();
      const compressor = ctx.createDynamicsCompressor();
      const master = ctx.createGain();
      sfx.gain.value = this.settings.sfxVolume;
      music.gain.value = this.settings.musicVolume;
      master.gain.value = this.settings.masterVolume;
      compressor.threshold.value = -20;
      compressor.ratio.value = 4;
      compressor.attack.value = 0.003;
      compressor.release.value = 0.25;
      sfx.connect(compressor);
      music.connect(compressor);
      compressor.connect(master);
      master.connect(ctx.destination);
      this.graph = { ctx, sfx, music, master };
    } catch (err) {
      console.warn('[SoundEngine] Web Audio API not available:', err);
      return false;
    }
    // A running context keeps the audio threads busy even in silence, which matters while hidden in the tray.
    if (typeof document !== 'undefined') {
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') this.sleep();
      });
    }
    this.armIdle();
    return true;
  }

  /** Asks the context to run now: call it from user input, where the browser allows it. */
  resume(): void {
    if (!this.graph) return;
    void this.wake(true).then(() => this.armIdle());
  }

  play(name: string): void {
    const graph = this.graph;
    if (!graph || this.settings.muted) return;
    const recipe = Object.hasOwn(EFFECTS, name) ? EFFECTS[name as EffectName] : undefined;
    if (!recipe) return;
    const start = () => {
      try {
        const t = graph.ctx.currentTime;
        this.quietAt = Math.max(this.quietAt, recipe(graph.ctx, graph.sfx, t));
      } catch (err) {
        console.warn(`[SoundEngine] ${name} failed:`, err);
      }
      this.armIdle();
    };
    if (!this.transition && graph.ctx.state === 'running') {
      start();
    } else {
      // Scheduled on a suspended clock the sound would only be heard after the resume.
      void this.wake().then(start);
    }
  }

  private wake(fromInput = false): Promise<void> {
    this.clearIdle();
    const ctx = this.graph!.ctx;
    // Called straight away when nothing is pending, so a resume from a click stays inside the gesture.
    const run = () => (ctx.state === 'running' ? Promise.resolve() : this.call(ctx, 'resume'));
    // A resume asked before any gesture stays pending until one comes: waiting behind it would never
    // unlock, so input asks again at once.
    const overtake = fromInput && this.transitionKind === 'resume';
    return this.track(this.transition && !overtake ? this.transition.then(run) : run(), 'resume');
  }

  private sleep(): void {
    this.clearIdle();
    const ctx = this.graph?.ctx;
    if (!ctx) return;
    const run = () => (ctx.state === 'running' ? this.call(ctx, 'suspend') : Promise.resolve());
    void this.track(this.transition ? this.transition.then(run) : run(), 'suspend');
  }

  private track(step: Promise<void>, kind: 'suspend' | 'resume'): Promise<void> {
    this.transition = step;
    this.transitionKind = kind;
    void step.then(() => {
      if (this.transition !== step) return;
      this.transition = null;
      this.transitionKind = null;
    });
    return step;
  }

  /** Never rejects: a context that cannot suspend or resume still plays, it only costs CPU. */
  private call(ctx: AudioContext, method: 'suspend' | 'resume'): Promise<void> {
    try {
      const fn = (ctx as Partial<Pick<AudioContext, typeof method>>)[method];
      if (typeof fn !== 'function') return Promise.resolve();
      return Promise.resolve(fn.call(ctx)).catch((err: unknown) => {
        console.warn(`[SoundEngine] ${method} failed:`, err);
      });
    } catch (err) {
      console.warn(`[SoundEngine] ${method} failed:`, err);
      return Promise.resolve();
    }
  }

  private armIdle(): void {
    const ctx = this.graph?.ctx;
    if (!ctx) return;
    this.clearIdle();
    const left = Math.max(0, this.quietAt - ctx.currentTime) * 1000;
    this.idleTimer = setTimeout(() => {
      this.idleTimer = null;
      this.sleep();
    }, left + this.idleMs);
  }

  private clearIdle(): void {
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = null;
  }

  setSfxVolume(v: number): void {
    const volume = clamp01(Number.isFinite(v) ? v : 0);
    this.settings.sfxVolume = volume;
    if (this.graph) this.graph.sfx.gain.value = volume;
    this.save();
    for (const listener of [...this.sfxListeners]) {
      try {
        listener(volume);
      } catch {
        // a subscriber's failure is its own
      }
    }
  }

  onSfxVolumeChange(listener: (v: number) => void): () => void {
    this.sfxListeners.add(listener);
    return () => {
      this.sfxListeners.delete(listener);
    };
  }

  private save(): void {
    try {
      const { sfxVolume, musicVolume, masterVolume, muted } = this.settings;
      localStorage.setItem(LS_SOUND_PREFS, JSON.stringify({ sfxVolume, musicVolume, masterVolume, muted }));
    } catch {
      // the new value still applies for this page
    }
  }
}

/** Schedules the effect at t and returns the context time at which it ends. */
type Recipe = (ctx: AudioContext, out: AudioNode, t: number) => number;

function noiseBuffer(ctx: AudioContext, seconds: number): AudioBuffer {
  const buffer = ctx.createBuffer(1, Math.max(1, Math.floor(ctx.sampleRate * seconds)), ctx.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < data.length; i++) data[i] = Math.random() * 2 - 1;
  return buffer;
}

const EFFECTS: Record<EffectName, Recipe> = {
  uiClick(ctx, out, t) {
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = 'sine';
    osc.frequency.setValueAtTime(1000, t);
    osc.frequency.exponentialRampToValueAtTime(500, t + 0.03);
    gain.gain.setValueAtTime(0.15, t);
    gain.gain.exponentialRampToValueAtTime(0.001, t + 0.05);
    osc.connect(gain);
    gain.connect(out);
    osc.start(t);
    osc.stop(t + 0.06);
    return t + 0.06;
  },
  screenTransition(ctx, out, t) {
    const src = ctx.createBufferSource();
    src.buffer = noiseBuffer(ctx, 0.2);
    const filter = ctx.createBiquadFilter();
    filter.type = 'bandpass';
    filter.Q.value = 1.5;
    filter.frequency.setValueAtTime(800, t);
    filter.frequency.exponentialRampToValueAtTime(1200, t + 0.08);
    filter.frequency.exponentialRampToValueAtTime(400, t + 0.2);
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(0.12, t + 0.06);
    gain.gain.exponentialRampToValueAtTime(0.001, t + 0.2);
    src.connect(filter);
    filter.connect(gain);
    gain.connect(out);
    src.start(t);
    src.stop(t + 0.21);
    return t + 0.21;
  },
};

export const SoundEngine = new SoundEngineImpl();
