#!/usr/bin/env bash
# Games: bundle size against the size the library's card announces, and during automatic play in
# Chromium the main-thread time per animation frame (median, 95th percentile) and JS heap growth.
# Targets: p95 <= 8 ms per frame, heap growth < 10 %, bundle <= announced size. BENCH_SECONDS (default
# 120) is how long each game plays; GAMES=id,id picks games.
set -euo pipefail
exec "$(dirname "$0")/../vitest-bench.sh" "$(dirname "$0")"
