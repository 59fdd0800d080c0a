// Local storage that never throws: reads that fail give null, writes that fail are dropped
// (private mode, quota, a disabled storage). For keys that are conveniences, not data.

export function safeGetItem(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function safeSetItem(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // ignored by design: these keys are conveniences
  }
}

export function safeRemoveItem(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // ignored
  }
}
