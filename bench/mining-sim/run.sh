#!/usr/bin/env bash
# Mining simulation: the real engine modules on fake timers against the simulated miner contract.
# SIM_HOURS (default 24) and SIM_SEED choose the run.
set -euo pipefail
exec "$(dirname "$0")/../vitest-bench.sh" "$(dirname "$0")"
