#!/usr/bin/env bash
# CPU use of the desktop host and its web processes while mining with the window hidden, under a
# private Xvfb display, against devnet on the host's build-time port.
# MINING_IDLE_SECONDS (default 600) shortens the measurement for a quick check.
# Needs the build (make): build/host/tapquarry, build/devnet/devnet, build/host/tests/e2e/send_wm_delete.
set -euo pipefail
exec "$(dirname "$0")/../vitest-bench.sh" "$(dirname "$0")"
