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
