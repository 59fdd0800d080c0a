export type { EffectName, SoundSettings } from './sound-engine';
export { LS_SOUND_PREFS, SoundEngine, SoundEngineImpl } from './sound-engine';
export * from './themes';
export * from './music';
