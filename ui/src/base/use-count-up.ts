import { useEffect, useRef, useState } from 'react';

const easeOutCubic = (t: number): number => 1 - (1 - t) ** 3;

const round = (value: number, decimals: number): number => {
  const f = 10 ** decimals;
  return Math.round(value * f) / f;
};

/**
 * The shown number glides from the last shown value to `target`. A non-zero value present on first
 * show appears at once; the first non-zero after an initial zero counts up from 0.
 */
export function useCountUp(target: number, durationMs: number, decimals = 0): number {
  const [shown, setShown] = useState(() => round(target, decimals));
  const shownRef = useRef(shown);

  useEffect(() => {
    const from = shownRef.current;
    if (from === target) return;
    let frame = 0;
    let startedAt: number | null = null;
    const step = (time: number) => {
      startedAt ??= time;
      const t = durationMs > 0 ? Math.min(1, (time - startedAt) / durationMs) : 1;
      const value = t >= 1 ? target : round(from + (target - from) * easeOutCubic(t), decimals);
      shownRef.current = value;
      setShown(value);
      if (t < 1) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [target, durationMs, decimals]);

  return shown;
}
