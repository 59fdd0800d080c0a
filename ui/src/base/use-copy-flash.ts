import { useCallback, useEffect, useState } from 'react';
import { copyText } from './copy-text';

/** Copies text and says so for a moment: `copied` is true for `ms` after a successful copy. */
export function useCopyFlash(ms = 1500): [copied: boolean, copy: (text: string) => void] {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), ms);
    return () => clearTimeout(timer);
  }, [copied, ms]);
  const copy = useCallback((text: string) => {
    copyText(text)
      .then(() => setCopied(true))
      .catch((err: unknown) => console.warn('[App] copy failed:', err));
  }, []);
  return [copied, copy];
}
