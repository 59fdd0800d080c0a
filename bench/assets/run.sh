#!/usr/bin/env bash
# Packed web content: the table's size against gzip -9 of the same files, and the median time to
# serve every file in page-load order, first request and later ones, with the worst file of each.
# Usage: bench/assets/run.sh [web build folder, default ui/dist]
set -euo pipefail
source "$(dirname "$0")/../../scripts/settings.sh"
out="$root/bench/out/assets"
mkdir -p "$out"

dist="${1:-$root/ui/dist}"
if [ ! -f "$dist/index.html" ]; then
  echo "assets: $dist holds no web build (cd ui && npm run build); measuring a stand-in instead"
  dist="$out/stand-in"
  rm -rf "$dist"
  cp -r "$root/host/tests/assets/fixture_dist" "$dist"
  # A real-sized script when the UI's packages are installed.
  react_dom="$root/ui/node_modules/react-dom/cjs/react-dom-client.production.js"
  [ -f "$react_dom" ] && cp "$react_dom" "$dist/assets/index-StandIn.js"
fi
dist="$(cd "$dist" && pwd)"

build="$out/build"
# Warnings stay warnings here: g++ 12 at -O3 reports false -Wrestrict inside libstdc++'s string
# concatenation (GCC bug 105329), which the -O2 build of make build/test does not.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAPQUARRY_COMPONENTS=host -DTAPQUARRY_WARNINGS_AS_ERRORS=OFF "${cmake_settings[@]}" \
  -DUI_DIST="$dist" > "$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
cmake --build "$build" --target asset_bench -j 2 > "$out/build.log" 2>&1 || { tail -40 "$out/build.log"; exit 1; }
harness="$(find "$build" -name asset_bench -type f -perm -u+x | head -1)"

gzip_bytes=$(find "$dist" -type f -print0 | xargs -0 -n 1 sh -c 'gzip -9 -c "$0" | wc -c' | awk '{s += $1} END {print s}')
report="$("$harness")"
table_bytes=$(sed -n 's/^table \([0-9]*\) bytes.*/\1/p' <<< "$report")

echo "web build: $dist"
echo "load: $(uptime)"
echo "$report"
echo "gzip -9, file by file: $gzip_bytes bytes"
awk -v t="$table_bytes" -v g="$gzip_bytes" \
  'BEGIN { printf "table / gzip -9: %.3f (target <= 1.000)\n", t / g }'
