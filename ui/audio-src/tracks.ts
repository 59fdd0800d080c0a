import { Mix, chordNotes, noteFrequency } from './synth.ts';

/** One of our own pieces: eight bars of melody over eight chords, arranged into about a minute. */
interface Piece {
  file: string;
  title: string;
  bpm: number;
  /** One chord per bar. */
  chords: string[];
  /** Bars of "note:beats" separated by "|"; "-" rests. */
  melody: string;
  lead: 'pluck' | 'bell';
  /** Eighth-note hats and a backbeat, or only a soft kick. */
  drums: 'full' | 'soft';
  seed: number;
}

export const PIECES: readonly Piece[] = [
  {
    file: 'track-1.ogg',
    title: 'Quarry Dawn',
    bpm: 92,
    chords: ['C', 'G', 'Am', 'F', 'C', 'G', 'F', 'G'],
    melody:
      'E5:1 G5:1 E5:.5 D5:.5 C5:1 | D5:1.5 B4:.5 G4:2 | C5:1 E5:1 A5:1 G5:1 | F5:1 E5:.5 D5:.5 C5:2 | ' +
      'E5:1 G5:1 C6:1.5 B5:.5 | A5:1 G5:1 D5:2 | F5:1 A5:1 G5:.5 F5:.5 E5:1 | D5:1 B4:1 C5:2',
    lead: 'pluck',
    drums: 'full',
    seed: 11,
  },
  {
    file: 'track-2.ogg',
    title: 'Lantern Walk',
    bpm: 84,
    chords: ['Am', 'F', 'C', 'G', 'Am', 'F', 'G', 'E'],
    melody:
      'A4:1.5 C5:.5 E5:1 D5:1 | C5:1 A4:1 F4:2 | G4:1 C5:1 E5:1.5 D5:.5 | D5:2 B4:1 G4:1 | ' +
      'E5:1.5 D5:.5 C5:1 E5:1 | F5:1.5 E5:.5 C5:2 | D5:1 E5:1 F5:1 D5:1 | B4:1 G#4:1 E4:2',
    lead: 'bell',
    drums: 'soft',
    seed: 23,
  },
  {
    file: 'track-3.ogg',
    title: 'Pickaxe Shuffle',
    bpm: 112,
    chords: ['F', 'Dm', 'Gm', 'C', 'F', 'Dm', 'Bb', 'C'],
    melody:
      'A4:.5 C5:.5 F5:1 E5:.5 F5:.5 G5:1 | A5:1 F5:.5 D5:.5 -:1 D5:1 | G5:.5 F5:.5 D5:1 Bb4:1 D5:1 | C5:1.5 E5:.5 G5:2 | ' +
      'A5:.5 G5:.5 F5:1 C5:1 F5:1 | A5:1.5 G5:.5 F5:1 D5:1 | D5:.5 F5:.5 Bb5:1 A5:1 G5:1 | E5:1 G5:1 F5:2',
    lead: 'pluck',
    drums: 'full',
    seed: 37,
  },
  {
    file: 'track-4.ogg',
    title: 'Deep Vein',
    bpm: 76,
    chords: ['Dm', 'G', 'Dm', 'G', 'F', 'C', 'G', 'Dm'],
    melody:
      'D5:2 F5:1 A5:1 | B5:2 A5:1 G5:1 | F5:1.5 E5:.5 D5:2 | -:1 G4:1 A4:1 B4:1 | ' +
      'C5:2 A4:1 F5:1 | E5:2 G5:2 | D5:1 B4:1 G4:1 B4:1 | A4:4',
    lead: 'bell',
    drums: 'soft',
    seed: 41,
  },
  {
    file: 'track-5.ogg',
    title: 'Night Shift',
    bpm: 100,
    chords: ['C', 'D', 'Bm', 'Em', 'C', 'D', 'G', 'G'],
    melody:
      'E5:.5 G5:.5 E5:.5 D5:.5 C5:1 E5:1 | F#5:1 A5:1 F#5:.5 E5:.5 D5:1 | D5:1 B4:1 F#5:1.5 E5:.5 | G5:1 E5:1 B4:2 | ' +
      'C6:1 B5:.5 A5:.5 G5:1 E5:1 | A5:1 F#5:1 D5:1 F#5:1 | G5:1.5 F#5:.5 D5:1 B4:1 | G4:4',
    lead: 'pluck',
    drums: 'full',
    seed: 53,
  },
];

interface Note {
  beat: number;
  beats: number;
  name: string;
}

function parseMelody(text: string): Note[] {
  const notes: Note[] = [];
  text.split('|').forEach((bar, barIndex) => {
    let beat = barIndex * 4;
    for (const token of bar.trim().split(/\s+/)) {
      const [name, length] = token.split(':');
      const beats = Number(length);
      if (name !== '-') notes.push({ beat, beats, name });
      beat += beats;
    }
    if (beat !== (barIndex + 1) * 4) throw new Error(`bar ${barIndex + 1} does not fill four beats`);
  });
  return notes;
}

const INTRO_BARS = 2;
const OUTRO_BARS = 2;

/** Intro on pad and bass, the tune, the tune again with a bell counterpart and fuller drums, a held ending. */
export function renderPiece(piece: Piece): Float32Array {
  const beatS = 60 / piece.bpm;
  const barS = beatS * 4;
  const bars = INTRO_BARS + 16 + OUTRO_BARS;
  const mix = new Mix(bars * barS + 3, piece.seed);
  const melody = parseMelody(piece.melody);
  const chordAt = (bar: number) => piece.chords[bar % piece.chords.length];

  for (let bar = 0; bar < bars; bar++) {
    const at = bar * barS;
    const ending = bar >= bars - OUTRO_BARS;
    const chord = ending ? piece.chords[0] : chordAt(bar - INTRO_BARS + piece.chords.length * 4);
    const triad = chordNotes(chord);
    if (!ending || bar === bars - OUTRO_BARS) mix.pad(at, [...triad, triad[0] * 2], ending ? barS * 2 : barS);
    mix.bass(at, triad[0] / 2, beatS * 1.8);
    if (!ending) mix.bass(at + beatS * 2, triad[0] / 2, beatS * 1.5);

    const inTune = bar >= INTRO_BARS && !ending;
    const second = bar >= INTRO_BARS + 8 && !ending;
    if (inTune) {
      for (let beat = 0; beat < 4; beat++) {
        if (beat % 2 === 0 || piece.drums === 'full') mix.kick(at + beat * beatS, beat % 2 === 0 ? 0.45 : 0.2);
        if (piece.drums === 'full' && beat % 2 === 1) mix.snare(at + beat * beatS, second ? 0.16 : 0.1);
        if (piece.drums === 'full' || second) {
          mix.hat(at + beat * beatS + beatS / 2);
          if (second) mix.hat(at + beat * beatS, 0.035);
        }
      }
    }
    if (second) {
      // A broken-chord counterpart an octave up, quietly.
      triad.forEach((f, i) => mix.bell(at + (i + 1) * beatS, f * 2, beatS, 0.06));
    }
  }

  for (const pass of [0, 1]) {
    const start = (INTRO_BARS + pass * 8) * barS;
    for (const note of melody) {
      const at = start + note.beat * beatS;
      const freq = noteFrequency(note.name);
      const seconds = note.beats * beatS * 0.92;
      if (piece.lead === 'pluck') mix.pluck(at, freq, seconds, pass ? 0.5 : 0.42);
      else mix.bell(at, freq, seconds, pass ? 0.26 : 0.22);
      // The second pass doubles the tune an octave down on the other voice.
      if (pass === 1) {
        if (piece.lead === 'pluck') mix.bell(at, freq / 2, seconds, 0.08);
        else mix.pluck(at, freq / 2, seconds, 0.22);
      }
    }
  }
  mix.reverb();
  return mix.finish();
}
