// Slow tide ambient: long pads and glass tones, bells far away, no drums; minor and modal colours.
export const songs = {
  'track-1.mp3': {
    seed: 2, bpm: 66, root: 57, scale: 'minor', sevenths: true, chords: [0, 5, 3, 4], reverb: 0.9,
    parts: {
      lead: { voice: 'bell', gain: 0.6, echo: 0.45, reverb: 0.6 },
      chords: { voice: 'glass', style: 'hold', gain: 0.8, octave: -1, reverb: 0.6 },
      bass: { voice: 'bass', style: 'long', gain: 0.6 },
    },
  },
  'track-2.mp3': {
    seed: 7, bpm: 60, root: 62, scale: 'dorian', sevenths: true, chords: [0, 3, 0, 6], reverb: 0.9,
    parts: {
      lead: { voice: 'glass', gain: 0.7, reverb: 0.6 },
      chords: { voice: 'pad', style: 'hold', gain: 0.8, octave: -1, reverb: 0.6 },
      bass: { voice: 'bass', style: 'long', gain: 0.6 },
      drums: { gain: 0.5, light: ['shaker'], patterns: { shaker: '....o.......o...' } },
    },
  },
  'track-3.mp3': {
    seed: 13, bpm: 70, root: 60, scale: 'major', sevenths: true, chords: [3, 0, 5, 4], reverb: 0.9,
    parts: {
      lead: { voice: 'bell', gain: 0.55, echo: 0.4, reverb: 0.6, octave: 1 },
      chords: { voice: 'harp', style: 'arp', every: 2, gain: 0.7, octave: -1, reverb: 0.6 },
      bass: { voice: 'bass', style: 'long', gain: 0.6 },
    },
  },
};
