#!/usr/bin/env bash
# Builds everything in dependency order: SDK (wasm + digests) -> artwork -> UI -> host and devnet ->
# the Windows host (cross-built).
# Any failure stops the build: the UI needs the SDK's digests, the host packs the UI.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

# A step whose inputs are the same as at its last success is skipped: an unchanged UI keeps its files
# and their times, so the asset table is not repacked and the host not relinked. Steps still run in
# order; a skipped step's output is already there, made from the same inputs.
stamp_dir="$build_dir/.step-inputs"
same_inputs() { [ -f "$stamp_dir/$1" ] && [ "$(cat "$stamp_dir/$1")" = "$2" ]; }
record_inputs() { mkdir -p "$stamp_dir" && printf '%s\n' "$2" > "$stamp_dir/$1"; }
# Digest of stdin and of the named files and folders (contents and names).
digest_of() {
  { cat; [ $# -eq 0 ] || (cd "$root" && find "$@" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum); } \
    | sha256sum | cut -d' ' -f1
}

configure_inputs="$(printf '%s\n' RelWithDebInfo "${cmake_settings[@]}" | digest_of)"
if [ -f "$build_dir/CMakeCache.txt" ] && same_inputs configure "$configure_inputs"; then
  echo "[build] configure: settings unchanged, skipped (changed CMake files re-run it by themselves)"
else
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_settings[@]}" > "$build_dir.configure.log" 2>&1 \
    || { cat "$build_dir.configure.log"; exit 1; }
  record_inputs configure "$configure_inputs"
fi

echo "[build] sdk"
cmake --build "$build_dir" --target sdk_wasm -j "$jobs"

echo "[build] art"
node art/render.mjs ui/public

# Everything the UI build reads: its sources and packages, the SDK's digests, the settings.
ui_inputs="$(env | grep '^VITE_' | LC_ALL=C sort | digest_of sdk/dist/digests.json scripts/build-ui.sh \
  scripts/settings.sh $(cd "$root" && find ui -mindepth 1 -maxdepth 1 \
    -not -name node_modules -not -name dist -not -name tests -not -name lint \
    -not -name test-results -not -name playwright-report -printf '%p\n'))"
# The page names its hashed scripts, so the recorded page also tells a dist built by other hands.
built_page() { sha256sum ui/dist/index.html 2>/dev/null | cut -d' ' -f1; }
if [ -f ui/dist/index.html ] && same_inputs ui "$ui_inputs $(built_page)"; then
  echo "[build] ui: unchanged, skipped"
else
  echo "[build] ui"
  (cd ui && npm run --silent build)
  record_inputs ui "$ui_inputs $(built_page)"
fi

echo "[build] native"
cmake --build "$build_dir" -j "$jobs"

echo "[build] windows"
BUILD_DIR="$build_dir" JOBS="$jobs" scripts/build-windows.sh
