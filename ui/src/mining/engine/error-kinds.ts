// SDK and server errors are told apart by their text only.

export function isRateLimit(text: string): boolean {
  const lower = text.toLowerCase();
  return text.includes('429') || lower.includes('rate limit') || lower.includes('too many requests');
}

const codeForms = (code: number): string[] => [`"${code}"`, `:${code},`, `Number(${code})`];

function hasExitCode(text: string, codes: number[]): boolean {
  if (!text.includes('exit_code')) return false;
  return codes.some((code) => codeForms(code).some((form) => text.includes(form)));
}

/** Contract refusal of a claim: exit code 52 or 402. */
export function isContractRefusal(text: string): boolean {
  return hasExitCode(text, [52, 402]);
}

/** Initialisation refused because the key is not registered on the miner. */
export function isKeyNotRegistered(text: string): boolean {
  return hasExitCode(text, [402]);
}

/**
 * The request never got an answer: no endpoint reachable (the SDK's "network error: no endpoint
 * answered …"), a failed fetch (Chromium, Firefox, WebKit wordings) or our own time limit. A 429 or a
 * contract refusal is an answer, so it never counts, whatever else its text says.
 */
export function isNetworkFailure(text: string): boolean {
  if (isRateLimit(text) || text.includes('exit_code')) return false;
  const lower = text.toLowerCase();
  return ['network error', 'failed to fetch', 'networkerror', 'load failed', 'timed out'].some((form) => lower.includes(form));
}
