#!/usr/bin/env bash
# Starts devnet and the desktop host from a fresh build; quitting the host (tray "Quit") stops both.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"

devnet_pid=""
cleanup() { [ -z "$devnet_pid" ] || kill "$devnet_pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

if [ -x "$build_dir/devnet/devnet" ]; then
  # The UI is built against this origin, so another port would leave it talking to nobody.
  if (exec 3<>"/dev/tcp/127.0.0.1/$DEVNET_PORT") 2>/dev/null; then
    echo "[run] port $DEVNET_PORT is already in use (another devnet or 'make run'?). Stop it and try again." >&2
    exit 1
  fi
  state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/tapquarry-devnet"
  mkdir -p "$state_dir"
  ready="$(mktemp)"
  # `make package` publishes into build/releases; without it devnet offers no update.
  releases=()
  [ -d "$build_dir/releases" ] && releases=(--releases-dir "$build_dir/releases")
  "$build_dir/devnet/devnet" --port "$DEVNET_PORT" --data "$state_dir" "${releases[@]}" > >(tee "$ready") 2>&1 &
  devnet_pid=$!
  for _ in $(seq 100); do
    grep -q "devnet listening" "$ready" && break
    kill -0 "$devnet_pid" 2>/dev/null || { echo "[run] devnet did not start" >&2; exit 1; }
    sleep 0.1
  done
  rm -f "$ready"
  echo "[run] devnet state: $state_dir · wallet page and API: $SERVER_ORIGIN"
fi

# The tray icon is read relative to the working directory.
cd "$root/host"
"$build_dir/host/tapquarry"
