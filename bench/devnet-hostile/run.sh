#!/usr/bin/env bash
# devnet under hostile but cheap load on loopback: the memory and health of 20 idle readers of a 50 MB
# download, and what closing 1,000-4,000 sockets with 16 subscriptions each costs the I/O thread.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
cmake --build "$build_dir" --target devnet devnet_close_bench -j "${JOBS:-2}" > /dev/null
echo "== downloads"
python3 "$root/bench/devnet-hostile/download_bench.py" "$build_dir/devnet/devnet"
echo "== closing subscribed sockets (load $(cut -d' ' -f1 /proc/loadavg))"
"$build_dir/devnet/devnet_close_bench"
