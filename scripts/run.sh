#!/usr/bin/env bash
# Starts the desktop host (and devnet, once it exists) from a fresh build.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

if [ -x "$build_dir/devnet/devnet" ]; then
  state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/tapquarry-devnet"
  mkdir -p "$state_dir"
  "$build_dir/devnet/devnet" --port "$DEVNET_PORT" --data "$state_dir" &
  pids+=($!)
fi

# The tray icon is read relative to the working directory.
cd "$root/host"
"$build_dir/host/tapquarry"
