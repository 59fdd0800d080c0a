import { useEffect, useRef, useState } from 'react';
import { useGameText } from '../texts';

export const REMOVE_ARM_MS = 3000;

/** A remove control that asks for a second tap within 3 s before it acts. */
export function ArmedRemoveButton({ onRemove }: { onRemove: () => void }) {
  const t = useGameText();
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const press = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    if (armed) {
      setArmed(false);
      onRemove();
      return;
    }
    setArmed(true);
    timer.current = setTimeout(() => setArmed(false), REMOVE_ARM_MS);
  };

  return (
    <button
      type="button"
      className={`game-remove${armed ? ' is-armed' : ''}`}
      title={t(armed ? 'tapAgain' : 'removeGame')}
      aria-label={t(armed ? 'tapAgain' : 'removeGame')}
      onClick={press}
    >
      {armed ? t('tapToConfirm') : '✕'}
    </button>
  );
}
