// Starting a game from another room (a leaderboard's "Play"): the shell provides how, so that the
// caller needs neither the shell's views nor the library's install-then-launch rules.

type GameLauncher = (gameId: string) => void;

let launcher: GameLauncher | null = null;

export function provideGameLauncher(next: GameLauncher | null): void {
  launcher = next;
}

export function requestGameLaunch(gameId: string): void {
  launcher?.(gameId);
}
