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
  # Straight to the terminal: a pipe through another process would die with it on Ctrl-C and take
  # devnet's last lines along. devnet.sh refuses a taken port and then becomes devnet itself.
  scripts/devnet.sh &
  devnet_pid=$!
  until (exec 3<>"/dev/tcp/127.0.0.1/$DEVNET_PORT") 2>/dev/null; do
    kill -0 "$devnet_pid" 2>/dev/null || { echo "[run] devnet did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

# The tray icon is read relative to the working directory. In the background, so that a signal to
# this script is handled at once and handed on.
cd "$root/host"
"$build_dir/host/tapquarry" &
host_pid=$!
wait "$host_pid"
