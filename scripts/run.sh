#!/usr/bin/env bash
# Starts devnet and the desktop host from a fresh build; quitting the host (tray "Quit") stops both,
# and so does Ctrl-C here or a SIGTERM to this script.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"

devnet_pid=""
host_pid=""
# Both print their last line on the way out; wait for it before the terminal is handed back.
stop_all() {
  for pid in $host_pid $devnet_pid; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in $host_pid $devnet_pid; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
# Ctrl-C is how a terminal user quits, as Quit in the tray is: a normal end, not make's "Error 130".
trap 'exit 0' INT
trap 'exit 143' TERM

if [ -x "$build_dir/devnet/devnet" ]; then
  # The UI is built against this origin, so another port would leave it talking to nobody.
  for port in "$DEVNET_PORT" "$DEVNET_GAMES_PORT"; do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "[run] port $port is already in use (another devnet or 'make run'?). Stop it and try again." >&2
      exit 1
    fi
  done
  state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/tapquarry-devnet"
  mkdir -p "$state_dir"
  # `make package` publishes into build/releases; without it devnet offers no update.
  releases=()
  [ -d "$build_dir/releases" ] && releases=(--releases-dir "$build_dir/releases")
  # Straight to the terminal: a pipe through another process would die with it on Ctrl-C and take
  # devnet's last lines along.
  "$build_dir/devnet/devnet" --port "$DEVNET_PORT" --games-port "$DEVNET_GAMES_PORT" --data "$state_dir" \
    "${releases[@]}" &
  devnet_pid=$!
  until (exec 3<>"/dev/tcp/127.0.0.1/$DEVNET_PORT") 2>/dev/null; do
    kill -0 "$devnet_pid" 2>/dev/null || { echo "[run] devnet did not start" >&2; exit 1; }
    sleep 0.1
  done
  echo "[run] devnet state: $state_dir · wallet page and API: $SERVER_ORIGIN"
fi

# The tray icon is read relative to the working directory. In the background, so that a signal to
# this script is handled at once and handed on.
cd "$root/host"
"$build_dir/host/tapquarry" &
host_pid=$!
wait "$host_pid"
