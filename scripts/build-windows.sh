#!/usr/bin/env bash
# Cross-builds the Windows host into build/windows/ (tapquarry.exe, WebView2Loader.dll, icons/)
# with MinGW-w64, and its tests. Needs the native build first: its asset packer packs the UI.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"
windows_build="${WINDOWS_BUILD_DIR:-$build_dir/windows-cmake}"
jobs="${JOBS:-$(nproc)}"

deps="$(WINDOWS_DEPS_DIR="$build_dir/windows-deps" scripts/windows-deps.sh)"
cmake -S . -B "$windows_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_settings[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTAPQUARRY_WINDOWS_DEPS="$deps/prefix" \
  -DTAPQUARRY_WEBVIEW2_SDK="$(readlink -f "$deps/webview2-sdk")" -DTAPQUARRY_COMPONENTS=host \
  -DTAPQUARRY_ASSET_PACKER="$build_dir/host/tools/asset_packer" -DTAPQUARRY_NATIVE_BUILD="$build_dir" -DUI_DIST="$root/ui/dist" \
  -DTAPQUARRY_WINDOWS_OUTPUT="$build_dir/windows" > "$windows_build.configure.log" 2>&1 \
  || { cat "$windows_build.configure.log"; exit 1; }
cmake --build "$build_dir" --target asset_packer -j "$jobs"
cmake --build "$windows_build" -j "$jobs"
