/** Dotted versions compared on their first three parts; a part that is not a number counts as 0. */
export function compareVersions(a: string, b: string): number {
  const parts = (v: string) => v.split('.').map((p) => (/^\d+$/.test(p) ? Number(p) : 0));
  const pa = parts(a);
  const pb = parts(b);
  for (let i = 0; i < 3; i++) {
    const diff = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (diff !== 0) return diff;
  }
  return 0;
}

/** Release notes as bullet lines: by line breaks, else by " | ", without leading list marks. */
export function splitReleaseNotes(text: string): string[] {
  const trimmed = (text ?? '').trim();
  if (!trimmed) return [];
  const lines = /\r?\n/.test(trimmed) ? trimmed.split(/\r?\n/) : trimmed.includes(' | ') ? trimmed.split(' | ') : [trimmed];
  return lines.map((line) => line.trim().replace(/^[-•*]\s*/, '')).filter((line) => line !== '');
}
