// The theme a running game is told about: the effective one (a preview wins over the selection).
export interface HubTheme {
  id: string;
  tokens: unknown;
}

const DEFAULT_THEME: HubTheme = { id: 'default', tokens: {} };

export function useHubTheme(): HubTheme {
  return DEFAULT_THEME;
}
