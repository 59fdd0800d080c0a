#!/usr/bin/env bash
# Game installation in Chromium against devnet: the largest bundle's install time next to its floor,
# and launch to game:ready. BENCH_ROUNDS (default 7) sets the rounds.
set -euo pipefail
exec "$(dirname "$0")/../vitest-bench.sh" "$(dirname "$0")"
