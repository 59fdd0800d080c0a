#!/usr/bin/env bash
# CPU use of the desktop host and its web processes while mining with the window hidden, under a
# private Xvfb display, against devnet on the port the host's test build points at.
# MINING_IDLE_SECONDS (default 600) shortens the measurement for a quick check.
# Needs the build (make): the host's test build, devnet and send_wm_delete.
set -euo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR="${BUILD_DIR:-build}"
port="$(sed -n 's/^HOST_E2E_DEVNET_PORT:STRING=//p' "$BUILD_DIR/CMakeCache.txt")"
[ -n "$port" ] || { echo "no HOST_E2E_DEVNET_PORT in $BUILD_DIR/CMakeCache.txt: build first (make)" >&2; exit 1; }
DEVNET_PORT="$port" PYTHONDONTWRITEBYTECODE=1 exec python3 bench/mining-idle/mining_idle.py
