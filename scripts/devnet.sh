#!/usr/bin/env bash
# `make devnet`: devnet alone on DEVNET_PORT, for an app installed with `make install` (which then
# finds its server, and the releases `make package` published). Ctrl-C stops it. `make run` starts it
# the same way beside the app from the build tree.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
build_dir="${BUILD_DIR:-$root/build}"
# The UI is built against this origin, so another port would leave it talking to nobody.
# The same for the origin a browser's hub frames games from.
for port in "$DEVNET_PORT" "$DEVNET_GAMES_PORT"; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "[devnet] port $port is already in use (another devnet or 'make run'?). Stop it and try again." >&2
    exit 1
  fi
done
state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/tapquarry-devnet"
mkdir -p "$state_dir"
# `make package` publishes into build/releases; without it devnet offers no update.
releases=()
[ -d "$build_dir/releases" ] && releases=(--releases-dir "$build_dir/releases")
echo "[devnet] state: $state_dir · wallet page and API: $SERVER_ORIGIN"
exec "$build_dir/devnet/devnet" --port "$DEVNET_PORT" --games-port "$DEVNET_GAMES_PORT" --data "$state_dir" \
  "${releases[@]}"
