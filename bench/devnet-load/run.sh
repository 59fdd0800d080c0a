#!/usr/bin/env bash
# devnet under load: N concurrent miners for two short epochs on loopback. Prints accepted sessions per
# second and the latency of session submission. Target: 200 miners, p99 under 100 ms.
#   MINERS=200 EPOCH_SECONDS=20 SESSION_MS=2000 STAGGER_MS=2000 bench/devnet-load/run.sh
# The miners' first sessions are spread over STAGGER_MS (default: one session), as independent users
# would be; STAGGER_MS=0 starts them all at once, a worst case where every submission queues together.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
miners="${MINERS:-200}"
epoch="${EPOCH_SECONDS:-20}"
session_ms="${SESSION_MS:-2000}"
stagger_ms="${STAGGER_MS:-$session_ms}"

devnet="$build_dir/devnet/devnet"
if [ ! -x "$devnet" ]; then
  cmake -S "$root" -B "$build_dir" -DTAPQUARRY_COMPONENTS=devnet > /dev/null
  cmake --build "$build_dir" --target devnet -j 2
fi

client="$build_dir/bench/devnet-load/load_client"
src="$root/bench/devnet-load/load_client.cpp"
if [ ! -x "$client" ] || [ "$src" -nt "$client" ]; then
  mkdir -p "$(dirname "$client")"
  g++ -std=c++20 -O2 -Wall -Wextra -DBOOST_ASIO_NO_DEPRECATED -o "$client" "$src" -lsodium -pthread
fi

log="$(mktemp)"
"$devnet" --port 0 --data :memory: --epoch-seconds "$epoch" > "$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^devnet listening on http:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$log"; echo "devnet did not start" >&2; exit 1; }
admin_port="$(sed -n 's/^devnet admin on http:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")"

ulimit -n 4096 2>/dev/null || true
echo "devnet-load: $miners miners, two epochs of $epoch s, devnet on port $port"
"$client" --port "$port" --admin-port "$admin_port" --miners "$miners" --seconds "$((2 * epoch))" --session-ms "$session_ms" --stagger-ms "$stagger_ms"
