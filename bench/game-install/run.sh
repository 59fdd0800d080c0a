#!/usr/bin/env bash
# Game installation in Chromium against devnet: the largest bundle's install time into each form of the
# game file store next to its floor, and launch to game:ready. BENCH_ROUNDS (default 40) sets the rounds.
# Builds devnet and the game bundles when they are missing or stale (needs a configured build: make).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
[ -f "$build_dir/CMakeCache.txt" ] || { echo "no build in $build_dir: build first (make)" >&2; exit 1; }
cmake --build "$build_dir" --target devnet game_bundles -j "${JOBS:-2}" > /dev/null
export BUILD_DIR="$build_dir"
exec "$(dirname "$0")/../vitest-bench.sh" "$(dirname "$0")"
