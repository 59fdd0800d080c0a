import { useEffect, useRef, useState } from 'react';
import { useGameText } from '../texts';

export const REMOVE_ARM_MS = 3000;

/** A remove control that asks for a second tap within 3 s before it acts. */
/** `title` names what goes (the default: a game). */
export function ArmedRemoveButton({ onRemove, title }: { onRemove: () => void; title?: string }) {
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
      title={armed ? t('tapAgain') : (title ?? t('removeGame'))}
      aria-label={armed ? t('tapAgain') : (title ?? t('removeGame'))}
      onClick={press}
    >
      {armed ? t('tapToConfirm') : '✕'}
    </button>
  );
}
