// A small offline synthesiser: plucked strings, bells, pads, bass and drums mixed into one mono buffer.

export const SAMPLE_RATE = 32000;

/** Seeded, so that every build renders the same bytes. */
export function randomSource(seed: number): () => number {
  let state = seed >>> 0 || 1;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x100000000;
  };
}

const NOTE_INDEX: Record<string, number> = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };

/** "A4" → 440, "C#5", "Bb3". */
export function noteFrequency(name: string): number {
  const m = /^([A-G])([#b]?)(-?\d)$/.exec(name);
  if (!m) throw new Error(`bad note ${name}`);
  const semitone = NOTE_INDEX[m[1]] + (m[2] === '#' ? 1 : m[2] === 'b' ? -1 : 0);
  const midi = 12 * (Number(m[3]) + 1) + semitone;
  return 440 * 2 ** ((midi - 69) / 12);
}

/** "Am" → A3 C4 E4 and so on: a root-position triad from the third octave. */
export function chordNotes(name: string): number[] {
  const m = /^([A-G][#b]?)(m?)$/.exec(name);
  if (!m) throw new Error(`bad chord ${name}`);
  const root = noteFrequency(`${m[1]}3`);
  const third = m[2] ? 3 : 4;
  return [0, third, 7].map((st) => root * 2 ** (st / 12));
}

export class Mix {
  readonly data: Float32Array;
  private readonly random: () => number;

  constructor(seconds: number, seed: number) {
    this.data = new Float32Array(Math.ceil(seconds * SAMPLE_RATE));
    this.random = randomSource(seed);
  }

  private add(at: number, samples: ArrayLike<number>, gain: number): void {
    const start = Math.round(at * SAMPLE_RATE);
    for (let i = 0; i < samples.length && start + i < this.data.length; i++) {
      if (start + i >= 0) this.data[start + i] += samples[i] * gain;
    }
  }

  /** Karplus–Strong string: noise in a tuned delay line, softened on every pass. */
  pluck(at: number, freq: number, seconds: number, gain = 0.5): void {
    const period = Math.max(2, Math.round(SAMPLE_RATE / freq));
    const line = Float32Array.from({ length: period }, () => this.random() * 2 - 1);
    const n = Math.round((seconds + 0.6) * SAMPLE_RATE);
    const out = new Float32Array(n);
    let prev = 0;
    for (let i = 0; i < n; i++) {
      const j = i % period;
      const v = line[j];
      line[j] = 0.4985 * (v + line[(j + 1) % period]);
      // A gentle low-pass takes the edge off the attack.
      prev += 0.5 * (v - prev);
      const release = i / SAMPLE_RATE > seconds ? Math.exp(-(i / SAMPLE_RATE - seconds) * 8) : 1;
      out[i] = prev * release;
    }
    this.add(at, out, gain);
  }

  /** Two-operator FM bell with a bright start that mellows. */
  bell(at: number, freq: number, seconds: number, gain = 0.25): void {
    const n = Math.round((seconds + 1.2) * SAMPLE_RATE);
    const out = new Float32Array(n);
    for (let i = 0; i < n; i++) {
      const t = i / SAMPLE_RATE;
      const index = 2.2 * Math.exp(-t * 4);
      const env = Math.min(1, t * 400) * Math.exp(-t * 2.2);
      out[i] = Math.sin(2 * Math.PI * freq * t + index * Math.sin(2 * Math.PI * freq * 3.5 * t)) * env;
    }
    this.add(at, out, gain);
  }

  /** Soft pad: detuned saws per note through a one-pole low-pass, slow in and out. */
  pad(at: number, freqs: number[], seconds: number, gain = 0.08): void {
    const n = Math.round((seconds + 1) * SAMPLE_RATE);
    const out = new Float32Array(n);
    for (const freq of freqs) {
      for (const detune of [0.997, 1.003]) {
        let phase = this.random();
        let low = 0;
        for (let i = 0; i < n; i++) {
          phase = (phase + (freq * detune) / SAMPLE_RATE) % 1;
          low += 0.04 * (phase * 2 - 1 - low);
          out[i] += low;
        }
      }
    }
    for (let i = 0; i < n; i++) {
      const t = i / SAMPLE_RATE;
      const env = Math.min(1, t / 0.6) * (t > seconds ? Math.max(0, 1 - (t - seconds)) : 1);
      out[i] *= env;
    }
    this.add(at, out, gain);
  }

  bass(at: number, freq: number, seconds: number, gain = 0.32): void {
    const n = Math.round((seconds + 0.1) * SAMPLE_RATE);
    const out = new Float32Array(n);
    for (let i = 0; i < n; i++) {
      const t = i / SAMPLE_RATE;
      const env = Math.min(1, t * 200) * (0.6 + 0.4 * Math.exp(-t * 6)) * (t > seconds ? Math.max(0, 1 - (t - seconds) * 10) : 1);
      out[i] = (Math.sin(2 * Math.PI * freq * t) + 0.25 * Math.sin(4 * Math.PI * freq * t)) * env;
    }
    this.add(at, out, gain);
  }

  kick(at: number, gain = 0.35): void {
    const n = Math.round(0.3 * SAMPLE_RATE);
    const out = new Float32Array(n);
    let phase = 0;
    for (let i = 0; i < n; i++) {
      const t = i / SAMPLE_RATE;
      phase += (2 * Math.PI * (45 + 90 * Math.exp(-t * 30))) / SAMPLE_RATE;
      out[i] = Math.sin(phase) * Math.exp(-t * 12);
    }
    this.add(at, out, gain);
  }

  hat(at: number, gain = 0.06): void {
    const n = Math.round(0.06 * SAMPLE_RATE);
    const out = new Float32Array(n);
    let last = 0;
    for (let i = 0; i < n; i++) {
      const noise = this.random() * 2 - 1;
      out[i] = (noise - last) * Math.exp(-(i / SAMPLE_RATE) * 70);
      last = noise;
    }
    this.add(at, out, gain);
  }

  snare(at: number, gain = 0.16): void {
    const n = Math.round(0.2 * SAMPLE_RATE);
    const out = new Float32Array(n);
    for (let i = 0; i < n; i++) {
      const t = i / SAMPLE_RATE;
      out[i] = ((this.random() * 2 - 1) * 0.7 + Math.sin(2 * Math.PI * 185 * t) * 0.5) * Math.exp(-t * 22);
    }
    this.add(at, out, gain);
  }

  /** A little room: parallel feedback combs, mixed in low. */
  reverb(wet = 0.18): void {
    const dry = Float32Array.from(this.data);
    for (const [delayMs, feedback] of [
      [29.7, 0.78],
      [37.1, 0.76],
      [41.1, 0.74],
      [43.7, 0.72],
    ]) {
      const d = Math.round((delayMs / 1000) * SAMPLE_RATE);
      const comb = new Float32Array(dry.length);
      for (let i = d; i < dry.length; i++) comb[i] = dry[i - d] + comb[i - d] * feedback;
      for (let i = 0; i < dry.length; i++) this.data[i] += (comb[i] * wet) / 4;
    }
  }

  /**
   * Level by loudness rather than by the odd drum peak: bring the RMS to a set level, round off what sticks
   * out with tanh, and fade both ends so that nothing clicks.
   */
  finish(fadeInS = 0.05, fadeOutS = 3): Float32Array {
    let sum = 0;
    for (const v of this.data) sum += v * v;
    const rms = Math.sqrt(sum / this.data.length);
    const drive = rms > 0 ? 0.22 / rms : 1;
    const n = this.data.length;
    for (let i = 0; i < n; i++) {
      const t = i / SAMPLE_RATE;
      const fade = Math.min(1, t / fadeInS, (n - i) / SAMPLE_RATE / fadeOutS);
      this.data[i] = 0.9 * Math.tanh(this.data[i] * drive) * fade;
    }
    return this.data;
  }
}
