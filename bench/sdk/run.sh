#!/usr/bin/env bash
# SDK figures: wasm module size (raw, gzip) and medians of key generation and session signing, in
# wasm under Node and natively for comparison.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-2}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPQUARRY_COMPONENTS=sdk > /dev/null
fi
cmake --build "$build_dir" --target sdk_wasm sdk_bench_native -j "$jobs" > /dev/null

wasm="$root/sdk/dist/quill_sdk_bg.wasm"
raw=$(stat -c %s "$wasm")
gz=$(gzip -9 -c "$wasm" | wc -c)
echo "wasm module size: $raw bytes raw, $gz bytes gzip -9"

node "$root/bench/sdk/wasm_bench.mjs" "$wasm"
"$build_dir/sdk/sdk_bench_native"
