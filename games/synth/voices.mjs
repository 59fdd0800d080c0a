// The instruments of the artist packs. Each voice adds one note into a mono Float32Array at RATE;
// every sound is computed here (wavetables, Karplus-Strong strings, FM keys, noise drums).
export const RATE = 32000;

const TABLE_SIZE = 4096;

function table(harmonics) {
  const wave = new Float32Array(TABLE_SIZE + 1);
  for (let i = 0; i <= TABLE_SIZE; i++) {
    const phase = (2 * Math.PI * i) / TABLE_SIZE;
    for (const [n, amp] of harmonics) wave[i] += amp * Math.sin(n * phase);
  }
  return wave;
}

// Band-limited shapes: a soft saw (for pads and leads) and a sine.
const SINE = table([[1, 1]]);
const SAW = table(Array.from({ length: 12 }, (_, i) => [i + 1, 0.6 / (i + 1)]));
const HOLLOW = table([[1, 1], [3, 0.3], [5, 0.12], [7, 0.05]]);

function lookup(wave, phase) {
  const pos = (phase - Math.floor(phase)) * TABLE_SIZE;
  const i = pos | 0;
  return wave[i] + (wave[i + 1] - wave[i]) * (pos - i);
}

/** Seeded noise so a render is the same on every build. */
export function noiseSource(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (((t ^ (t >>> 14)) >>> 0) / 4294967296) * 2 - 1;
  };
}

export const midiToHz = (note) => 440 * 2 ** ((note - 69) / 12);

function range(out, start, seconds) {
  const from = Math.max(0, Math.round(start * RATE));
  return [from, Math.min(out.length, from + Math.round(seconds * RATE))];
}

/** Per-sample multiplier that shrinks a level to e^-1 in `seconds`. */
const decayFactor = (seconds) => Math.exp(-1 / (seconds * RATE));

/** Level of a note: a linear attack, full level while held, then an exponential release. */
function envelope(attack, hold, release) {
  const fall = decayFactor(release / 4);
  let level = 0;
  let s = 0;
  return () => {
    const t = s++ / RATE;
    if (t < attack) return (level = t / attack);
    if (t < attack + hold) return (level = 1);
    return (level *= fall);
  };
}

// Table-based oscillator voice with a one-pole low-pass that closes over the note.
function oscillator(wave, { attack, release, detune = 0, bright = 1, vibrato = 0 }) {
  const closing = decayFactor(1 / 3);
  return (out, start, note, length, gain) => {
    const [from, to] = range(out, start, length + release);
    const base = midiToHz(note) / RATE;
    const steps = detune ? [base * (1 - detune), base, base * (1 + detune)] : [base];
    const phases = steps.map((_, i) => i * 0.31);
    const level = envelope(attack, length, release);
    let open = 0.5;
    let low = 0;
    for (let s = from; s < to; s++) {
      const t = (s - from) / RATE;
      const wobble = vibrato ? 1 + vibrato * lookup(SINE, 5 * t) * Math.min(1, t) : 1;
      let sample = 0;
      for (let v = 0; v < steps.length; v++) {
        phases[v] += steps[v] * wobble;
        sample += lookup(wave, phases[v]);
      }
      open *= closing;
      low += Math.min(0.9, bright * (0.08 + open)) * (sample / steps.length - low);
      out[s] += gain * low * level();
    }
  };
}

// Plucked string (Karplus-Strong): a burst of noise in a delay line that averages itself quieter.
function string({ decay, tone }) {
  return (out, start, note, length, gain, noise) => {
    const period = Math.max(2, Math.round(RATE / midiToHz(note)));
    const line = Float32Array.from({ length: period }, () => noise());
    const [from, to] = range(out, start, length + 1.2);
    let previous = 0;
    for (let s = from, i = 0; s < to; s++, i++) {
      const k = i % period;
      const current = line[k];
      line[k] = decay * (tone * current + (1 - tone) * previous);
      previous = current;
      const t = i / RATE;
      const damp = t > length ? Math.exp(-(t - length) * 6) : 1;
      out[s] += gain * current * damp;
    }
  };
}

// Two-operator FM: electric piano (ratio 1) and bell (ratio 3.5).
function fm({ ratio, index, decay, release }) {
  const modFall = decayFactor(1 / 3);
  const fall = decayFactor(decay);
  const releaseFall = decayFactor(release / 4);
  return (out, start, note, length, gain) => {
    const step = midiToHz(note) / RATE;
    const [from, to] = range(out, start, length + release);
    const held = Math.round(length * RATE);
    let depth = index / (2 * Math.PI);
    let level = 1;
    for (let s = from, i = 0; s < to; s++, i++) {
      const mod = depth * lookup(SINE, step * ratio * i);
      out[s] += gain * level * Math.min(1, i / 80) * lookup(SINE, step * i + mod);
      depth *= modFall;
      level *= i < held ? fall : fall * releaseFall;
    }
  };
}

function bass({ drive }) {
  const fall = decayFactor(1 / 1.2);
  const stop = decayFactor(1 / 60);
  return (out, start, note, length, gain) => {
    const step = midiToHz(note) / RATE;
    const [from, to] = range(out, start, length + 0.08);
    const held = Math.round(length * RATE);
    let level = 1;
    for (let s = from, i = 0; s < to; s++, i++) {
      const raw = lookup(SINE, step * i) + 0.35 * lookup(SINE, 2 * step * i);
      out[s] += gain * level * Math.min(1, i / 100) * Math.tanh(drive * raw) / Math.tanh(drive);
      level *= i < held ? fall : stop;
    }
  };
}

function kick(out, start, _note, _length, gain) {
  const [from, to] = range(out, start, 0.4);
  let phase = 0;
  for (let s = from; s < to; s++) {
    const t = (s - from) / RATE;
    phase += (45 + 110 * Math.exp(-t * 30)) / RATE;
    out[s] += gain * Math.sin(2 * Math.PI * phase) * Math.exp(-t * 9);
  }
}

function snare(out, start, _note, _length, gain, noise) {
  const [from, to] = range(out, start, 0.25);
  let low = 0;
  for (let s = from; s < to; s++) {
    const t = (s - from) / RATE;
    const n = noise();
    low += 0.35 * (n - low);
    out[s] += gain * ((n - low) * 0.7 * Math.exp(-t * 18) + 0.5 * Math.sin(2 * Math.PI * 185 * t) * Math.exp(-t * 30));
  }
}

function hat(out, start, _note, length, gain, noise) {
  const [from, to] = range(out, start, 0.02 + length * 0.1);
  let previous = 0;
  for (let s = from; s < to; s++) {
    const t = (s - from) / RATE;
    const n = noise();
    out[s] += gain * (n - previous) * 0.5 * Math.exp(-t * 70);
    previous = n;
  }
}

function shaker(out, start, _note, _length, gain, noise) {
  const [from, to] = range(out, start, 0.09);
  let previous = 0;
  for (let s = from; s < to; s++) {
    const t = (s - from) / RATE;
    const n = noise();
    out[s] += gain * (n - previous) * 0.3 * Math.sin(Math.PI * Math.min(1, t / 0.09));
    previous = n;
  }
}

export const voices = {
  pad: oscillator(SAW, { attack: 0.5, release: 1.2, detune: 0.004, bright: 0.25 }),
  glass: oscillator(HOLLOW, { attack: 0.8, release: 2, detune: 0.002, bright: 0.6 }),
  lead: oscillator(SAW, { attack: 0.01, release: 0.15, bright: 0.7, vibrato: 0.004 }),
  flute: oscillator(HOLLOW, { attack: 0.06, release: 0.25, bright: 0.9, vibrato: 0.006 }),
  synthBass: oscillator(SAW, { attack: 0.005, release: 0.06, bright: 0.35 }),
  guitar: string({ decay: 0.996, tone: 0.5 }),
  harp: string({ decay: 0.998, tone: 0.35 }),
  keys: fm({ ratio: 1, index: 1.6, decay: 1.2, release: 0.3 }),
  bell: fm({ ratio: 3.5, index: 2.2, decay: 1.6, release: 1.5 }),
  bass: bass({ drive: 1.5 }),
  kick,
  snare,
  hat,
  shaker,
};
