// Lo-fi evenings: slow swung beats, electric piano on seventh chords, a soft pad underneath.
const drums = {
  gain: 0.8,
  patterns: { kick: 'x.....o...x.....', snare: '....x.......x...', hat: 'o.o.o.o.o.o.o.oo' },
};

export const songs = {
  'track-1.mp3': {
    seed: 11, bpm: 78, root: 62, scale: 'major', sevenths: true, chords: [1, 4, 0, 5], swing: 0.28,
    parts: {
      lead: { voice: 'keys', gain: 0.9, echo: 0.3 },
      chords: { voice: 'pad', style: 'hold', gain: 0.7, octave: -1, reverb: 0.5 },
      bass: { voice: 'bass', style: 'root', gain: 0.9 },
      drums,
    },
  },
  'track-2.mp3': {
    seed: 23, bpm: 72, root: 57, scale: 'dorian', sevenths: true, chords: [0, 3, 0, 4], swing: 0.25,
    parts: {
      lead: { voice: 'flute', gain: 0.55, echo: 0.25, octave: 1 },
      chords: { voice: 'keys', style: 'stab', pattern: 'x.....o...o.....', hold: 6, gain: 0.8, reverb: 0.4 },
      bass: { voice: 'bass', style: 'root', gain: 0.9 },
      drums,
    },
  },
  'track-3.mp3': {
    seed: 37, bpm: 84, root: 60, scale: 'major', sevenths: true, chords: [3, 2, 1, 4], swing: 0.3,
    parts: {
      lead: { voice: 'keys', gain: 0.9, echo: 0.35, octave: 1 },
      chords: { voice: 'pad', style: 'hold', gain: 0.7, octave: -1, reverb: 0.5 },
      bass: { voice: 'bass', style: 'walk', gain: 0.8 },
      drums: { ...drums, patterns: { ...drums.patterns, shaker: '..o...o...o...o.' } },
    },
  },
};
