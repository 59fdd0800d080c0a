#!/usr/bin/env bash
# Builds everything in dependency order: SDK (wasm + digests) -> UI -> host and devnet.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_settings[@]}" > "$build_dir.configure.log" 2>&1 \
  || { cat "$build_dir.configure.log"; exit 1; }

has_target() { cmake --build "$build_dir" --target help 2>/dev/null | grep -q "\\.\\.\\. $1\$"; }

if has_target sdk_wasm; then
  echo "[build] sdk"
  cmake --build "$build_dir" --target sdk_wasm -j "$jobs"
fi

echo "[build] art"
node art/render.mjs ui/public

if [ -f ui/package.json ]; then
  echo "[build] ui"
  (cd ui && npm run --silent build)
fi

echo "[build] native"
cmake --build "$build_dir" -j "$jobs"
