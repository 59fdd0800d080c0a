/** A part's digits without leading zeros; anything that is not a run of digits ("-1", "x") counts as 0. */
function numberPart(part: string | undefined): string {
  if (part === undefined || !/^\d+$/.test(part)) return '';
  return part.replace(/^0+/, '');
}

/**
 * Dotted versions compared on their first three parts, as numbers of any length (the host compares
 * them the same way, so a part too large for a number orders alike on both sides): the first
 * non-zero difference of a's part minus b's part, or 0.
 */
export function compareVersions(a: string, b: string): number {
  const pa = a.split('.');
  const pb = b.split('.');
  for (let i = 0; i < 3; i++) {
    const diff = BigInt(numberPart(pa[i]) || '0') - BigInt(numberPart(pb[i]) || '0');
    if (diff !== 0n) return Number(diff);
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
