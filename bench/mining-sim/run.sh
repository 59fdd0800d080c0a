#!/usr/bin/env bash
# Mining simulation: the real engine modules on fake timers against the simulated miner contract.
# SIM_HOURS (default 24) and SIM_SEED choose the run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../../ui"
[ -d node_modules ] || npm ci --silent
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
if npx vitest run --config ../bench/mining-sim/vitest.config.mjs --root . --reporter=dot > "$out" 2>&1; then
  sed -n '/^== /,$p' "$out" | grep -v -E '^\s*$|Test Files|Tests |Start at|Duration|^\S*[·x]\S*$'
else
  cat "$out"
  exit 1
fi
