// Turns a song description (key, chords, tempo, parts; see games/synth/README.md) into samples:
// chords and bass follow the progression, the melody is a seeded two-bar motif that repeats over the
// progression with its strong beats moved onto the new chord, drums come from step patterns.
import { noiseSource, RATE, voices } from './voices.mjs';

const SCALES = {
  major: [0, 2, 4, 5, 7, 9, 11],
  minor: [0, 2, 3, 5, 7, 8, 10],
  dorian: [0, 2, 3, 5, 7, 9, 10],
  mixolydian: [0, 2, 4, 5, 7, 9, 10],
};
const STEPS_PER_BAR = 16;

// One-bar rhythms of the melody, as 16th-step onsets.
const RHYTHMS = {
  sparse: [[0, 6, 8, 12], [0, 4, 8], [0, 3, 6, 10], [0, 8, 10, 12], [2, 4, 8, 14]],
  busy: [[0, 2, 4, 6, 8, 12], [0, 3, 6, 8, 10, 12, 14], [0, 2, 3, 6, 8, 11, 12], [0, 4, 6, 8, 10, 14]],
};

/** A random source for composing, separate from the noise of the drums. */
export function chooser(seed) {
  const next = noiseSource(seed * 7919 + 17);
  const unit = () => (next() + 1) / 2;
  return { unit, int: (n) => Math.floor(unit() * n), pick: (list) => list[Math.floor(unit() * list.length)] };
}

/** Pitch of scale index `i` (0 = tonic, 7 = tonic an octave up) above the song's root. */
export function pitchOf(song, i) {
  const scale = SCALES[song.scale];
  const octave = Math.floor(i / 7);
  return song.root + 12 * octave + scale[((i % 7) + 7) % 7];
}

/** Scale indexes of the chord on `degree`: triad, or seventh chord. */
export function chordTones(song, degree) {
  const tones = [degree, degree + 2, degree + 4];
  return song.sevenths ? [...tones, degree + 6] : tones;
}

function nearestChordTone(tones, around) {
  let best = around;
  let distance = Infinity;
  for (const tone of tones) {
    for (let octave = -2; octave <= 2; octave++) {
      const candidate = tone + 7 * octave;
      if (Math.abs(candidate - around) < distance) {
        distance = Math.abs(candidate - around);
        best = candidate;
      }
    }
  }
  return best;
}

// Two bars of melody as {step, index} where index is relative to where the motif starts.
export function motif(random, density) {
  const notes = [];
  let index = 0;
  for (let bar = 0; bar < 2; bar++) {
    for (const step of random.pick(RHYTHMS[density])) {
      notes.push({ step: bar * STEPS_PER_BAR + step, index });
      const move = random.pick([-2, -1, -1, 1, 1, 2, 0, 3]);
      index = Math.max(-4, Math.min(5, index + (index > 2 ? -Math.abs(move) : index < -2 ? Math.abs(move) : move)));
    }
  }
  return notes;
}

/** Melody notes of one section: the motif repeated over every two bars, landing on chord tones. */
export function melody(song, motifNotes, bars, centre) {
  const notes = [];
  for (let pair = 0; pair < bars / 2; pair++) {
    const last = pair === bars / 2 - 1;
    motifNotes.forEach((note, n) => {
      const bar = pair * 2 + Math.floor(note.step / STEPS_PER_BAR);
      const degree = song.chords[bar % song.chords.length];
      const strong = note.step % 8 === 0;
      let index = centre + note.index + (pair % 2 ? song.answer ?? 1 : 0);
      if (strong) index = nearestChordTone(chordTones(song, degree), index);
      const isFinal = last && n === motifNotes.length - 1;
      if (isFinal) index = nearestChordTone([degree], index);
      const nextStep = n + 1 < motifNotes.length ? motifNotes[n + 1].step : 2 * STEPS_PER_BAR;
      const length = isFinal ? 2 * STEPS_PER_BAR - note.step : Math.min(6, nextStep - note.step);
      notes.push({ step: pair * 2 * STEPS_PER_BAR + note.step, index, length });
    });
  }
  return notes;
}

function echo(buffer, seconds, feedback, mix) {
  const delay = Math.round(seconds * RATE);
  const wet = new Float32Array(buffer.length);
  for (let s = delay; s < buffer.length; s++) wet[s] = buffer[s - delay] + feedback * wet[s - delay];
  for (let s = 0; s < buffer.length; s++) buffer[s] += mix * wet[s];
}

// A small mono room: four damped combs into two all-passes.
function reverb(input) {
  const out = new Float32Array(input.length);
  for (const length of [1116, 1188, 1277, 1356].map((n) => Math.round((n * RATE) / 44100))) {
    const line = new Float32Array(length);
    let low = 0;
    for (let s = 0, k = 0; s < input.length; s++, k = (k + 1) % length) {
      const delayed = line[k];
      low += 0.4 * (delayed - low);
      line[k] = input[s] + 0.82 * low;
      out[s] += delayed * 0.25;
    }
  }
  for (const length of [556, 441].map((n) => Math.round((n * RATE) / 44100))) {
    const line = new Float32Array(length);
    for (let s = 0, k = 0; s < out.length; s++, k = (k + 1) % length) {
      const delayed = line[k];
      line[k] = out[s] + 0.5 * delayed;
      out[s] = delayed - 0.5 * line[k];
    }
  }
  return out;
}

const SECTIONS = {
  intro: { lead: false, drums: 'light' },
  A: { lead: 'a', drums: 'full' },
  B: { lead: 'b', drums: 'full' },
  outro: { lead: false, drums: 'light' },
};

/** Renders `song` to mono samples in [-1, 1] at RATE. */
export function composeSong(song) {
  const random = chooser(song.seed);
  const noise = noiseSource(song.seed);
  const step = 60 / song.bpm / 4;
  const barsPer = song.barsPerSection ?? 4;
  const form = song.form ?? ['intro', 'A', 'B', 'A', 'outro'];
  // Intro and outro are half as long as the sections with a melody.
  const sectionBars = form.map((name) => (SECTIONS[name].lead ? barsPer : barsPer / 2));
  const totalBars = sectionBars.reduce((a, b) => a + b, 0);
  const length = Math.ceil((totalBars * STEPS_PER_BAR * step + 3) * RATE);
  const dry = new Float32Array(length);
  const harmony = new Float32Array(length);
  const lead = new Float32Array(length);
  const timeOf = (s) => s * step + (Math.floor(s) % 2 ? (song.swing ?? 0) * step : 0);
  const play = (part, target, startStep, note, steps, gain) => {
    voices[part.voice](target, timeOf(startStep), note, steps * step, gain * (part.gain ?? 1), noise);
  };
  const motifs = { a: motif(random, song.density ?? 'sparse'), b: motif(random, song.density ?? 'sparse') };

  let first = 0;
  form.forEach((name, sectionIndex) => {
    const section = SECTIONS[name];
    const bars = sectionBars[sectionIndex];
    for (let bar = 0; bar < bars; bar++) {
      const barStep = first + bar * STEPS_PER_BAR;
      const degree = song.chords[bar % song.chords.length];
      const tones = chordTones(song, degree).map((i) => pitchOf(song, i) + 12 * (song.parts.chords.octave ?? 0));
      playChords(song.parts.chords, tones, barStep, play, harmony, name === 'outro' && bar === bars - 1);
      playBass(song.parts.bass, pitchOf(song, degree) - 24, barStep, play, dry);
      if (song.parts.drums) playDrums(song.parts.drums, section.drums, barStep, play, dry);
    }
    if (section.lead) {
      const centre = 7 + (section.lead === 'b' ? 2 : 0);
      for (const note of melody(song, motifs[section.lead], bars, centre)) {
        const pitch = pitchOf(song, note.index) + 12 * (song.parts.lead.octave ?? 0);
        play(song.parts.lead, lead, first + note.step, pitch, note.length, 0.5);
      }
    }
    first += bars * STEPS_PER_BAR;
  });

  if (song.parts.lead.echo) echo(lead, step * 3, 0.35, song.parts.lead.echo);
  const { chords, lead: leadPart } = song.parts;
  const room = reverb(harmony.map((s, i) => s * (chords.reverb ?? 0.2) + lead[i] * (leadPart.reverb ?? 0.3)));
  const mix = dry.map((s, i) => s + harmony[i] + lead[i] + room[i] * (song.reverb ?? 0.6));
  return master(mix, totalBars * STEPS_PER_BAR * step);
}

function playChords(part, tones, barStep, play, target, lastBar) {
  if (part.style === 'hold' || lastBar) {
    for (const tone of tones) play(part, target, barStep, tone, STEPS_PER_BAR, 0.22);
  } else if (part.style === 'arp') {
    const order = [...tones, tones[0] + 12, ...tones.slice(1).reverse()];
    for (let s = 0; s < STEPS_PER_BAR; s += part.every ?? 2) {
      play(part, target, barStep + s, order[(s / (part.every ?? 2)) % order.length], part.every ?? 2, 0.3);
    }
  } else {
    // Stabs or strums on the steps of the part's pattern; a strum spreads the notes a little.
    [...part.pattern].forEach((mark, s) => {
      if (mark === '.') return;
      tones.forEach((tone, n) => {
        const spread = part.style === 'strum' ? n * 0.06 : 0;
        play(part, target, barStep + s + spread, tone, part.hold ?? 3, mark === 'x' ? 0.22 : 0.14);
      });
    });
  }
}

function playBass(part, root, barStep, play, target) {
  const notes = {
    root: [[0, root, 6], [8, root + 7, 6]],
    pulse: Array.from({ length: 8 }, (_, i) => [i * 2, root + (i === 7 ? 12 : 0), 1.6]),
    walk: [[0, root, 3], [4, root + 7, 3], [8, root + 12, 3], [12, root + 7, 3]],
    long: [[0, root, 15]],
  }[part.style];
  for (const [s, note, steps] of notes) play(part, target, barStep + s, note, steps, 0.55);
}

function playDrums(part, intensity, barStep, play, target) {
  for (const [voice, pattern] of Object.entries(part.patterns)) {
    if (intensity === 'light' && !(part.light ?? ['hat', 'shaker']).includes(voice)) continue;
    [...pattern].forEach((mark, s) => {
      if (mark !== '.') play({ voice, gain: part.gain }, target, barStep + s, 0, 1, mark === 'x' ? 0.6 : 0.3);
    });
  }
}

// Fade in and out over the song's last two seconds, then level to a common peak with a soft clip.
function master(samples, songSeconds) {
  const end = Math.min(samples.length, Math.round((songSeconds + 1.5) * RATE));
  const out = samples.subarray(0, end);
  let peak = 0;
  for (let s = 0; s < out.length; s++) {
    const t = s / RATE;
    out[s] *= Math.min(1, t / 0.05) * Math.min(1, Math.max(0, (songSeconds + 1.5 - t) / 3));
    peak = Math.max(peak, Math.abs(out[s]));
  }
  const gain = peak > 0 ? 1.1 / peak : 1;
  for (let s = 0; s < out.length; s++) out[s] = 0.85 * Math.tanh(out[s] * gain);
  return out;
}
