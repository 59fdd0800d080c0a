#!/usr/bin/env bash
# CPU use of the desktop host and its web processes while mining with the window hidden, under a
# private Xvfb display with the stand-in tray host the host's end-to-end tests use, against devnet on
# the port the host's test build points at.
# MINING_IDLE_SECONDS (default 600) shortens the measurement for a quick check.
# Builds what it drives when missing: the host's test build, devnet, send_wm_delete, fake_tray_host.
set -euo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR="${BUILD_DIR:-$PWD/build}"
[ -f "$BUILD_DIR/CMakeCache.txt" ] || { echo "no build in $BUILD_DIR: build first (make)" >&2; exit 1; }
cmake --build "$BUILD_DIR" --target tapquarry_automation_devnet devnet send_wm_delete fake_tray_host \
  -j "${JOBS:-2}" > /dev/null
port="$(sed -n 's/^HOST_E2E_DEVNET_PORT:STRING=//p' "$BUILD_DIR/CMakeCache.txt")"
[ -n "$port" ] || { echo "no HOST_E2E_DEVNET_PORT in $BUILD_DIR/CMakeCache.txt: build first (make)" >&2; exit 1; }
export TAPQUARRY_FAKE_TRAY_HOST="${TAPQUARRY_FAKE_TRAY_HOST:-$BUILD_DIR/host/tests/e2e/fake_tray_host}"
echo "load before: $(uptime)"
DEVNET_PORT="$port" PYTHONDONTWRITEBYTECODE=1 python3 bench/mining-idle/mining_idle.py
echo "load after: $(uptime)"
