// Night drive synth-pop: straight four-on-the-floor, pulsing octave bass, arpeggios and a bright lead.
const drums = {
  gain: 0.9,
  light: ['hat', 'kick'],
  patterns: { kick: 'x...x...x...x...', snare: '....x.......x...', hat: '..o...o...o...o.' },
};

export const songs = {
  'track-1.mp3': {
    seed: 5, bpm: 112, root: 57, scale: 'minor', chords: [0, 5, 2, 6], density: 'busy',
    parts: {
      lead: { voice: 'lead', gain: 0.55, echo: 0.3, reverb: 0.4 },
      chords: { voice: 'pad', style: 'arp', every: 1, gain: 0.7, reverb: 0.4 },
      bass: { voice: 'synthBass', style: 'pulse', gain: 0.9 },
      drums,
    },
  },
  'track-2.mp3': {
    seed: 8, bpm: 118, root: 60, scale: 'major', chords: [5, 3, 0, 4], density: 'busy',
    parts: {
      lead: { voice: 'bell', gain: 0.7, echo: 0.35, reverb: 0.4 },
      chords: { voice: 'pad', style: 'hold', gain: 0.7, reverb: 0.4 },
      bass: { voice: 'synthBass', style: 'pulse', gain: 0.9 },
      drums,
    },
  },
  'track-3.mp3': {
    seed: 14, bpm: 104, root: 55, scale: 'dorian', chords: [0, 6, 3, 4], density: 'sparse',
    parts: {
      lead: { voice: 'lead', gain: 0.5, echo: 0.4, reverb: 0.5, octave: 1 },
      chords: { voice: 'keys', style: 'arp', every: 2, gain: 0.8, reverb: 0.3 },
      bass: { voice: 'synthBass', style: 'pulse', gain: 0.9 },
      drums: { ...drums, patterns: { ...drums.patterns, hat: 'o.x.o.x.o.x.o.x.' } },
    },
  },
};
