#!/usr/bin/env bash
# What the Windows build needs beyond the MinGW-w64 toolchain, kept in a cache folder under build/:
# - brotli's decoder (the asset table), libsodium (update signatures) and GoogleTest (unit tests),
#   cross-built from Debian's source packages (`apt-get source`, deb-src entry added by the bootstrap);
# - the WebView2 SDK (headers, WebView2Loader.dll) from NuGet, at a pinned version.
# Prints the folder's path; quick once everything is there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps_dir="${WINDOWS_DEPS_DIR:-$root/build/windows-deps}"
jobs="${JOBS:-2}"
webview2_version=1.0.3719.77
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
prefix="$deps_dir/prefix"
mkdir -p "$deps_dir/sources" "$prefix"

log() { echo "[windows-deps] $*" >&2; }

# Unpacks a Debian source package once; prints the unpacked folder.
debian_source() {
  local package="$1" dir="$deps_dir/sources/$1"
  if [ ! -f "$dir/.unpacked" ]; then
    log "fetching the $package source package"
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source --download-only -qq "$package" >/dev/null 2>&1) \
      || { echo "apt-get source $package failed: is the deb-src entry there? (scripts/bootstrap.sh)" >&2; exit 1; }
    (cd "$dir" && dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

# Brotli's decoder only: its C sources built into one static library with a pkg-config file.
build_brotli() {
  [ -f "$prefix/lib/libbrotlidec.a" ] && return
  local src build
  src="$(debian_source brotli)"
  build="$deps_dir/brotli-build"
  log "cross-building brotli's decoder"
  rm -rf "$build" && mkdir -p "$build" "$prefix/lib/pkgconfig" "$prefix/include"
  for file in "$src"/c/common/*.c "$src"/c/dec/*.c; do
    x86_64-w64-mingw32-gcc-posix -O2 -I"$src/c/include" -c "$file" \
      -o "$build/$(basename "$(dirname "$file")")_$(basename "$file" .c).o"
  done
  x86_64-w64-mingw32-ar rcs "$build/libbrotlidec.a" "$build"/*.o
  cp -r "$src/c/include/brotli" "$prefix/include/"
  cat > "$prefix/lib/pkgconfig/libbrotlidec.pc" <<EOF
prefix=$prefix
Name: libbrotlidec
Description: Brotli decoder (static, cross-built for Windows)
Version: $(sed -n 's/^Version: //p' "$src"/../*.dsc)
Libs: -L\${prefix}/lib -lbrotlidec
Cflags: -I\${prefix}/include
EOF
  mv "$build/libbrotlidec.a" "$prefix/lib/"
}

# libsodium, static: the update service verifies Ed25519 signatures with it, as on Linux. Built the
# way its own Visual Studio project does (every C file, the prepared version.h), so no autotools run;
# without the CPU-feature macros only the portable implementations are compiled in.
build_libsodium() {
  [ -f "$prefix/lib/libsodium.a" ] && return
  local src build
  src="$(debian_source libsodium)"
  build="$deps_dir/libsodium-build"
  log "cross-building libsodium"
  rm -rf "$build" && mkdir -p "$build/include/sodium" "$prefix/lib/pkgconfig" "$prefix/include"
  cp "$src/builds/msvc/version.h" "$build/include/sodium/version.h"
  (cd "$src/src/libsodium" && find . -name '*.c' | sort) | xargs -P "$jobs" -I{} sh -c '
    object="$1/$(echo "$2" | sed "s|^\./||; s|/|_|g; s|\.c$|.o|")"
    x86_64-w64-mingw32-gcc-posix -O2 -DSODIUM_STATIC -DNATIVE_LITTLE_ENDIAN -DCONFIGURED=1 -DHAVE_TI_MODE \
      -DTLS=_Thread_local -I"$1/include/sodium" \
      -I"$3/include/sodium" -I"$3/include" -c "$3/$2" -o "$object"' _ "$build" {} "$src/src/libsodium"
  x86_64-w64-mingw32-ar rcs "$build/libsodium.a" "$build"/*.o
  cp -r "$src/src/libsodium/include/sodium.h" "$src/src/libsodium/include/sodium" "$prefix/include/"
  cp "$build/include/sodium/version.h" "$prefix/include/sodium/"
  cat > "$prefix/lib/pkgconfig/libsodium.pc" <<EOF
prefix=$prefix
Name: libsodium
Description: libsodium (static, cross-built for Windows)
Version: $(sed -n 's/^Version: //p' "$src"/../*.dsc)
Libs: -L\${prefix}/lib -lsodium -ladvapi32
Cflags: -I\${prefix}/include -DSODIUM_STATIC
EOF
  mv "$build/libsodium.a" "$prefix/lib/"
}

build_googletest() {
  [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] && return
  local src build
  src="$(debian_source googletest)"
  build="$deps_dir/googletest-build"
  log "cross-building GoogleTest"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

# nlohmann_json is header-only: Debian's headers and CMake package, seen from the prefix.
link_nlohmann_json() {
  [ -f "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ] && return
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

# The SDK's package unpacked as NuGet lays it out; its version folder is what the build reads.
fetch_webview2_sdk() {
  local packages="$deps_dir/nuget"
  local sdk="$packages/microsoft.web.webview2/$webview2_version"
  if [ ! -f "$sdk/build/native/include/WebView2.h" ]; then
    command -v dotnet >/dev/null || { echo "dotnet (the .NET SDK) is needed to fetch the WebView2 SDK from NuGet" >&2; exit 1; }
    log "fetching the WebView2 SDK $webview2_version from NuGet"
    local project="$deps_dir/webview2-fetch"
    mkdir -p "$project"
    cp "$root/cmake/windows/webview2-sdk.csproj" "$project/"
    DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
      dotnet restore "$project/webview2-sdk.csproj" --packages "$packages" \
      -p:WebView2Version="$webview2_version" -v quiet >&2
  fi
  ln -sfn "$sdk" "$deps_dir/webview2-sdk"
}

build_brotli
build_libsodium
build_googletest
link_nlohmann_json
fetch_webview2_sdk
echo "$deps_dir"
