// Sound effects every game shares, synthesised on the audio graph (no sound files). Each effect is a few
// short tones; the loudness follows the hub's effect volume and mute (hub:sound), and a paused game is
// silent.

/** tone: [start Hz, end Hz, start s, length s, wave, level 0..1] */
export const EFFECTS = {
  tap: [[660, 660, 0, 0.04, 'square', 0.18]],
  move: [[420, 380, 0, 0.03, 'triangle', 0.3]],
  turn: [[520, 760, 0, 0.05, 'triangle', 0.3]],
  drop: [[150, 55, 0, 0.12, 'sine', 0.8]],
  place: [[300, 240, 0, 0.07, 'triangle', 0.5]],
  clear: [[523, 523, 0, 0.07, 'triangle', 0.45], [659, 659, 0.07, 0.07, 'triangle', 0.45], [784, 784, 0.14, 0.1, 'triangle', 0.45]],
  score: [[880, 880, 0, 0.06, 'sine', 0.4], [1320, 1320, 0.06, 0.09, 'sine', 0.35]],
  hit: [[220, 70, 0, 0.16, 'sawtooth', 0.35]],
  miss: [[320, 210, 0, 0.14, 'sine', 0.3]],
  wrong: [[150, 140, 0, 0.18, 'square', 0.2]],
  tick: [[1000, 1000, 0, 0.02, 'square', 0.12]],
  win: [[523, 523, 0, 0.1, 'triangle', 0.45], [659, 659, 0.1, 0.1, 'triangle', 0.45], [784, 784, 0.2, 0.1, 'triangle', 0.45], [1047, 1047, 0.3, 0.28, 'triangle', 0.5]],
  lose: [[392, 380, 0, 0.16, 'triangle', 0.45], [330, 320, 0.16, 0.16, 'triangle', 0.45], [262, 230, 0.32, 0.32, 'triangle', 0.45]],
};

const MAX_VOICES = 12; // a burst of effects is thinned rather than piled up
const DEFAULT_VOLUME = 0.6; // until the hub says otherwise

function defaultAudioContext() {
  const Ctor = globalThis.AudioContext ?? /** @type {any} */ (globalThis).webkitAudioContext;
  return Ctor ? new Ctor() : null;
}

/** @param {{ openContext?: () => AudioContext | null }} [options] tests pass a stand-in audio graph */
export function createSound({ openContext = defaultAudioContext } = {}) {
  let volume = DEFAULT_VOLUME;
  let muted = false;
  let paused = false;
  let voices = 0;
  /** @type {{ audio: AudioContext, out: GainNode } | null | undefined} undefined: not opened yet */
  let graph;

  const loudness = () => (muted ? 0 : volume);

  function open() {
    if (graph !== undefined) return graph;
    graph = null;
    try {
      const audio = openContext();
      if (audio) {
        const out = audio.createGain();
        out.gain.value = loudness();
        out.connect(audio.destination);
        graph = { audio, out };
      }
    } catch {
      // no audio here: the game plays silently
    }
    return graph;
  }

  function tone(g, at, [from, to, start, length, wave, level]) {
    if (voices >= MAX_VOICES) return;
    const osc = g.audio.createOscillator();
    const env = g.audio.createGain();
    const t0 = at + start;
    osc.type = wave;
    osc.frequency.setValueAtTime(from, t0);
    if (to !== from) osc.frequency.exponentialRampToValueAtTime(to, t0 + length);
    env.gain.setValueAtTime(0.0001, t0);
    env.gain.exponentialRampToValueAtTime(level, t0 + 0.005);
    env.gain.exponentialRampToValueAtTime(0.0001, t0 + length);
    osc.connect(env);
    env.connect(g.out);
    voices += 1;
    osc.onended = () => {
      voices -= 1;
      osc.disconnect();
      env.disconnect();
    };
    osc.start(t0);
    osc.stop(t0 + length + 0.02);
  }

  return {
    /** plays a named effect now; unknown names, mute, zero volume and pause play nothing */
    play(name) {
      const tones = Object.hasOwn(EFFECTS, name) ? EFFECTS[name] : null;
      if (!tones || paused || loudness() <= 0) return;
      const g = open();
      if (!g) return;
      if (g.audio.state === 'suspended') g.audio.resume().catch(() => {});
      for (const t of tones) tone(g, g.audio.currentTime, t);
    },
    /** the hub's effect volume (0..1) and mute */
    follow({ volume: v, muted: m }) {
      if (typeof v === 'number' && Number.isFinite(v)) volume = Math.min(1, Math.max(0, v));
      if (typeof m === 'boolean') muted = m;
      if (graph) graph.out.gain.value = loudness();
    },
    pause() {
      paused = true;
      graph?.audio.suspend().catch(() => {});
    },
    resume() {
      paused = false;
      // resumed on the next effect: a context resumed without a sound to play only costs
    },
    get voices() {
      return voices;
    },
  };
}
