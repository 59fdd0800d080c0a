#!/usr/bin/env bash
# Start-up time and memory of the desktop host beside Debian's Chromium showing the same web UI,
# both under one Xvfb. Measures the real ui/dist (with one added line that reports readiness; see
# ready-snippet.html). Prints per-round figures, medians and ratios.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
rounds="${ROUNDS:-5}"

if [ ! -f "$root/ui/dist/index.html" ]; then
  echo "[bench host-startup] ui/dist is missing: build the web UI first" >&2
  exit 1
fi
cmake --build "$build_dir" --target tapquarry_bench_host -j "${JOBS:-2}" > /dev/null
host="$build_dir/host/bench-startup/tapquarry_bench_host"
bench_ui="$build_dir/host/bench-startup/bench-ui"

echo "[bench host-startup] measured UI: $root/ui/dist (benchmark copy $bench_ui), $rounds rounds"
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
  python3 "$root/bench/host-startup/bench.py" --host "$host" --ui "$bench_ui" --rounds "$rounds" \
  2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2)
