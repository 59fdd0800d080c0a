// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { createSound, EFFECTS } from './sound.js';

/** An audio graph that records what is made of it. */
function fakeAudio() {
  const param = () => ({ value: 1, setValueAtTime: vi.fn(), exponentialRampToValueAtTime: vi.fn() });
  const node = () => ({ connect: vi.fn(), disconnect: vi.fn(), gain: param() });
  const audio = {
    state: 'running',
    currentTime: 0,
    destination: {},
    gains: /** @type {any[]} */ ([]),
    oscillators: /** @type {any[]} */ ([]),
    createGain() {
      const gain = node();
      audio.gains.push(gain);
      return gain;
    },
    createOscillator() {
      const osc = { ...node(), frequency: param(), type: '', start: vi.fn(), stop: vi.fn(), onended: null };
      audio.oscillators.push(osc);
      return osc;
    },
    resume: vi.fn(() => Promise.resolve()),
    suspend: vi.fn(() => Promise.resolve()),
  };
  return audio;
}

function soundWith(audio = fakeAudio()) {
  return { audio, sound: createSound({ openContext: () => /** @type {any} */ (audio) }) };
}

describe('game sound', () => {
  it.each([
    ['muted by the hub', (s) => s.follow({ volume: 0.8, muted: true })],
    ['at zero volume', (s) => s.follow({ volume: 0, muted: false })],
    ['while paused', (s) => s.pause()],
    ['for an unknown effect', () => {}, 'fanfare'],
    ['for a name from the object prototype', () => {}, 'toString'],
  ])('plays nothing %s', (_name, arrange, effect = 'tap') => {
    const { audio, sound } = soundWith();
    arrange(sound);
    sound.play(effect);
    expect(audio.oscillators).toHaveLength(0);
  });

  it('plays every tone of an effect, and again after a pause ends', () => {
    const { audio, sound } = soundWith();
    sound.pause();
    sound.resume();
    sound.play('win');
    expect(audio.oscillators).toHaveLength(EFFECTS.win.length);
  });

  it('follows the hub: volume out of range is clamped, mute silences what is already set up', () => {
    const { audio, sound } = soundWith();
    sound.play('tap');
    const out = audio.gains[0];
    sound.follow({ volume: 3 });
    expect(out.gain.value).toBe(1);
    sound.follow({ muted: true });
    expect(out.gain.value).toBe(0);
    sound.follow({ volume: 'loud', muted: false });
    expect(out.gain.value).toBe(1);
  });

  it('thins a burst of effects to a few voices and frees them as they end', () => {
    const { audio, sound } = soundWith();
    for (let i = 0; i < 40; i += 1) sound.play('tap');
    expect(sound.voices).toBeLessThanOrEqual(12);
    const made = audio.oscillators.length;
    audio.oscillators.forEach((o) => o.onended());
    expect(sound.voices).toBe(0);
    sound.play('tap');
    expect(audio.oscillators.length).toBe(made + 1);
  });

  it('stays silent where no audio graph can be made', () => {
    const sound = createSound({ openContext: () => { throw new Error('no audio'); } });
    expect(() => sound.play('tap')).not.toThrow();
  });
});
