import { type RefObject, useEffect, useRef } from 'react';
import { useT } from '../../base/i18n';
import { TAPS_PER_EPOCH_OPTIONS } from './tap-settings-store';

interface TapSpeedPickerProps {
  value: number;
  onPick(value: number): void;
  onClose(): void;
  /** The element that holds the picker and the control that opens it; presses inside are not "outside". */
  anchor: RefObject<HTMLElement | null>;
}

export function TapSpeedPicker({ value, onPick, onClose, anchor }: TapSpeedPickerProps) {
  const t = useT();
  const self = useRef<HTMLDivElement>(null);
  // Opened near the bottom, or with large text, it would hang below the window.
  useEffect(() => {
    self.current?.scrollIntoView?.({ block: 'nearest' });
  }, []);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    const onPointer = (e: PointerEvent) => {
      // The opening control toggles by itself: closing here too would have its click open it again.
      const inside = anchor.current;
      if (inside && e.target instanceof Node && !inside.contains(e.target)) onClose();
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', onPointer);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('pointerdown', onPointer);
    };
  }, [onClose, anchor]);

  return (
    <div ref={self} className="tap-picker" role="listbox" aria-label={t('mining.tapSpeed')}>
      <div className="tap-picker-title">{t('mining.tapSpeed')}</div>
      <div className="tap-picker-grid">
        {TAPS_PER_EPOCH_OPTIONS.map((option) => (
          <button
            key={option}
            type="button"
            role="option"
            aria-selected={option === value}
            className={`tap-picker-option${option === value ? ' is-current' : ''}`}
            onClick={() => onPick(option)}
          >
            {option}
          </button>
        ))}
      </div>
      <div className="tap-picker-hint">{t('mining.tapSpeedHint')}</div>
    </div>
  );
}
