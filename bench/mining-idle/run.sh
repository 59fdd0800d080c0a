#!/usr/bin/env bash
# CPU use of the desktop host and its web processes while mining with the window hidden, under a
# private Xvfb display, against devnet on the host's build-time port.
# MINING_IDLE_SECONDS (default 600) shortens the measurement for a quick check.
# Needs the build (make): build/host/tapquarry, build/devnet/devnet, build/host/tests/e2e/send_wm_delete.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../../ui"
[ -d node_modules ] || npm ci --silent
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
if npx vitest run --config ../bench/mining-idle/vitest.config.mjs --root . --reporter=dot > "$out" 2>&1; then
  sed -n '/^== /,$p' "$out" | grep -v -E '^\s*$|Test Files|Tests |Start at|Duration|^\S*[·x]\S*$'
else
  cat "$out"
  exit 1
fi
