// The theme a running game is told about: the effective one (a preview wins over the selection).
import { getEffectiveTheme, useThemeStore } from '../../base';

export interface HubTheme {
  id: string;
  tokens: unknown;
}

export function useHubTheme(): HubTheme {
  // The table's own objects: the same theme gives the same reference, so a game hears only changes.
  const theme = useThemeStore((s) => getEffectiveTheme(s));
  return { id: theme.id, tokens: theme };
}
