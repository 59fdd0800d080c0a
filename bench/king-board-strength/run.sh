#!/usr/bin/env bash
# king-board's three levels against Debian's stockfish held to a rating (UCI_Elo), at about the time a
# move each level takes: the score per setting and a rating estimate for each level with its error.
# GAMES_PER_SETTING (default 8, even: colours alternate) sets the length; stockfish comes from
# scripts/apt-packages.txt (scripts/bootstrap.sh). Slow: about GAMES_PER_SETTING × 7 settings × 1 min.
set -euo pipefail
command -v stockfish > /dev/null || [ -x /usr/games/stockfish ] || { echo "stockfish is missing: run scripts/bootstrap.sh"; exit 1; }
exec "$(dirname "$0")/../vitest-bench.sh" "$(dirname "$0")"
