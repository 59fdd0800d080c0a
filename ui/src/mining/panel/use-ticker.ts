import { useEffect, useState } from 'react';

/** Re-renders every `ms` and answers the time of the last tick. */
export function useTicker(ms: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const id = setInterval(() => setNow(Date.now()), ms);
    return () => clearInterval(id);
  }, [ms]);
  return now;
}

/** Runs `load` now and every `ms` while `active`; the answer is kept until a newer one arrives. */
export function usePolled<T>(load: (() => Promise<T | null>) | null, ms: number): T | null {
  const [value, setValue] = useState<T | null>(null);
  useEffect(() => {
    if (!load) return;
    let alive = true;
    const run = () => {
      load()
        .then((v) => {
          if (alive && v !== null) setValue(v);
        })
        .catch(() => {});
    };
    run();
    const id = setInterval(run, ms);
    return () => {
      alive = false;
      clearInterval(id);
    };
  }, [load, ms]);
  return value;
}
