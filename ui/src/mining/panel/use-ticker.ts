import { useEffect, useState } from 'react';

// The panel's clocks stop while the page is hidden: mining runs for days in the tray, and redrawing
// a window nobody sees only costs CPU. They catch up at once when it is shown again.
function pageHidden(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'hidden';
}

/** Re-renders every `ms` while the page is visible and answers the time of the last tick. */
export function useTicker(ms: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const tick = () => {
      if (!pageHidden()) setNow(Date.now());
    };
    const id = setInterval(tick, ms);
    document.addEventListener('visibilitychange', tick);
    return () => {
      clearInterval(id);
      document.removeEventListener('visibilitychange', tick);
    };
  }, [ms]);
  return now;
}

/** Runs `load` now and every `ms` while `load` is given; the answer is kept until a newer one arrives. */
export function usePolled<T>(load: (() => Promise<T | null>) | null, ms: number): T | null {
  const [value, setValue] = useState<T | null>(null);
  useEffect(() => {
    if (!load) return;
    let alive = true;
    const run = () => {
      if (pageHidden()) return;
      load()
        .then((v) => {
          if (alive && v !== null) setValue(v);
        })
        .catch(() => {});
    };
    run();
    const id = setInterval(run, ms);
    const onVisible = () => {
      if (!pageHidden()) run();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      alive = false;
      clearInterval(id);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [load, ms]);
  return value;
}
