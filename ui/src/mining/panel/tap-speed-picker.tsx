import { useEffect, useRef } from 'react';
import { TAPS_PER_EPOCH_OPTIONS } from './tap-settings-store';

interface TapSpeedPickerProps {
  value: number;
  onPick(value: number): void;
  onClose(): void;
}

export function TapSpeedPicker({ value, onPick, onClose }: TapSpeedPickerProps) {
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    const onPointer = (e: PointerEvent) => {
      if (ref.current && e.target instanceof Node && !ref.current.contains(e.target)) onClose();
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', onPointer);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('pointerdown', onPointer);
    };
  }, [onClose]);

  return (
    <div className="tap-picker" role="listbox" aria-label="Tap speed" ref={ref}>
      <div className="tap-picker-title">Tap speed</div>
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
      <div className="tap-picker-hint">Higher = faster taps. Applies next session.</div>
    </div>
  );
}
