#!/usr/bin/env bash
# Start-up time and memory of the desktop host beside Debian's Chromium showing the same web UI and
# a bare WebKitGTK window with the host's engine settings (the floor), all under one Xvfb; then the
# time to the hub for a restored session, host against Chromium. Measures the real ui/dist with one
# added snippet (ready-snippet.html, hub-snippet.html). Prints per-round figures and ratios, medians
# and the spread of each ratio; README.md says how each figure is made.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
rounds="${ROUNDS:-5}"
# BREAKDOWN=1: also print where the host's Private_Dirty exceeds the bare window's (last round).

if [ ! -f "$root/ui/dist/index.html" ]; then
  echo "[bench host-startup] ui/dist is missing: build the web UI first" >&2
  exit 1
fi
cmake --build "$build_dir" --target tapquarry_bench_host tapquarry_bench_host_hub bare_webkit_window -j "${JOBS:-2}" > /dev/null
bench="$build_dir/host/bench-startup"
# Written to disk now: pages of a freshly linked program still dirty in the page cache would count
# as its private dirty memory, which an installed program's never are.
sync "$bench/tapquarry_bench_host" "$bench/tapquarry_bench_host_hub" "$bench/bare_webkit_window"
echo "[bench host-startup] load before: $(uptime)"

echo "[bench host-startup] measured UI: $root/ui/dist (benchmark copies in $bench), $rounds rounds"
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
  python3 "$root/bench/host-startup/bench.py" --rounds "$rounds" \
    --host "$bench/tapquarry_bench_host" --ui "$bench/bench_host-ui" \
    --hub-host "$bench/tapquarry_bench_host_hub" --hub-ui "$bench/bench_host_hub-ui" \
    --bare "$bench/bare_webkit_window" ${BREAKDOWN:+--breakdown} \
  2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2)
echo "[bench host-startup] load after: $(uptime)"
