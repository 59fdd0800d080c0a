// Open-air folk: strummed and picked strings, a walking bass, a light shaker; major keys, sunny.
export const songs = {
  'track-1.mp3': {
    seed: 3, bpm: 96, root: 55, scale: 'major', chords: [0, 4, 5, 3],
    parts: {
      lead: { voice: 'flute', gain: 0.5, reverb: 0.3, octave: 1 },
      chords: { voice: 'guitar', style: 'strum', pattern: 'x.....o.x...o.o.', hold: 4, gain: 0.9, reverb: 0.2 },
      bass: { voice: 'bass', style: 'walk', gain: 0.8 },
      drums: { gain: 0.7, patterns: { shaker: 'o.x.o.x.o.x.o.x.', kick: 'x.......x.......' } },
    },
  },
  'track-2.mp3': {
    seed: 19, bpm: 88, root: 60, scale: 'mixolydian', chords: [0, 6, 3, 0],
    parts: {
      lead: { voice: 'harp', gain: 0.8, reverb: 0.3, echo: 0.2 },
      chords: { voice: 'guitar', style: 'arp', every: 2, gain: 0.9, octave: -1, reverb: 0.2 },
      bass: { voice: 'bass', style: 'root', gain: 0.8 },
      drums: { gain: 0.6, patterns: { shaker: '..o...o...o...o.' } },
    },
  },
  'track-3.mp3': {
    seed: 29, bpm: 104, root: 57, scale: 'major', chords: [3, 0, 4, 5], density: 'busy',
    parts: {
      lead: { voice: 'guitar', gain: 1, reverb: 0.3, octave: 1 },
      chords: { voice: 'guitar', style: 'strum', pattern: 'x..o..x.x.o.x...', hold: 3, gain: 0.7, octave: -1, reverb: 0.2 },
      bass: { voice: 'bass', style: 'walk', gain: 0.8 },
      drums: { gain: 0.7, patterns: { shaker: 'o.x.o.x.o.x.o.x.', kick: 'x.......x.....o.', snare: '....o.......o...' } },
    },
  },
  'track-4.mp3': {
    seed: 41, bpm: 80, root: 62, scale: 'major', chords: [0, 2, 3, 4],
    parts: {
      lead: { voice: 'flute', gain: 0.5, reverb: 0.4, octave: 1 },
      chords: { voice: 'harp', style: 'arp', every: 2, gain: 0.8, octave: -1, reverb: 0.3 },
      bass: { voice: 'bass', style: 'long', gain: 0.7 },
    },
  },
};
