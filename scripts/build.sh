#!/usr/bin/env bash
# Builds everything in dependency order: SDK (wasm + digests) -> artwork -> UI -> host and devnet ->
# the Windows host (cross-built).
# Every step runs and any failure stops the build: the UI needs the SDK's digests, the host packs the UI.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_settings[@]}" > "$build_dir.configure.log" 2>&1 \
  || { cat "$build_dir.configure.log"; exit 1; }

echo "[build] sdk"
cmake --build "$build_dir" --target sdk_wasm -j "$jobs"

echo "[build] art"
node art/render.mjs ui/public

echo "[build] ui"
(cd ui && npm run --silent build)

echo "[build] native"
cmake --build "$build_dir" -j "$jobs"

echo "[build] windows"
BUILD_DIR="$build_dir" JOBS="$jobs" scripts/build-windows.sh
