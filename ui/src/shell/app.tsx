import { Suspense, lazy, useEffect } from 'react';
import { invokeHost } from '../desktop';
import { SoundEngine } from '../base';
import { bootSession } from './boot-store';
import { GiftModalSlot } from './hub';
import { RootScreen } from './root-screen';
import { ToastStack } from '../base/toasts';

// The update check starts with its prompt, right after the first screen: nothing of it shows before the
// server has answered anyway.
const UpdatePrompt = lazy(() => import('../desktop/update/update-prompt').then((m) => ({ default: m.UpdatePrompt })));

let firstEffectsDone = false;

function unlockSound(): void {
  try {
    if (SoundEngine.init()) SoundEngine.resume();
  } catch {
    // sound is optional
  }
}

const UNLOCK_EVENTS = ['pointerdown', 'keydown', 'touchstart'] as const;

export function App() {
  useEffect(() => {
    // Once per page, also under StrictMode's double effects in development.
    if (!firstEffectsDone) {
      firstEffectsDone = true;
      invokeHost('window_ready').catch(() => {});
      void bootSession();
    }
  }, []);

  useEffect(() => {
    // The audio context is made at the first user input, not at start: every sound answers an input,
    // browsers keep a context made earlier suspended anyway, and until then the engine loads none of
    // its audio stack (several MiB for a window that may only ever sit in the tray).
    const onFirstInput = () => {
      unlockSound();
      remove();
    };
    const remove = () => {
      for (const type of UNLOCK_EVENTS) document.removeEventListener(type, onFirstInput, true);
    };
    for (const type of UNLOCK_EVENTS) document.addEventListener(type, onFirstInput, true);
    return remove;
  }, []);

  return (
    <>
      <RootScreen />
      <Suspense fallback={null}>
        <UpdatePrompt />
      </Suspense>
      <GiftModalSlot />
      <ToastStack />
    </>
  );
}

export function resetFirstEffectsForTests(): void {
  firstEffectsDone = false;
}
