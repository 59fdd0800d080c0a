#!/usr/bin/env bash
# Runs every suite: ctest (host, sdk, devnet, native end-to-end), then the UI's unit and browser suites.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"

echo "[test] lint"
node ui/lint/node_modules/eslint/bin/eslint.js -c ui/lint/eslint.config.js ui games
echo "[test] ui import order (rooms import downward, no cycles)"
node ui/lint/node_modules/dependency-cruiser/bin/dependency-cruise.mjs --config ui/lint/dependency-cruiser.cjs --output-type err ui/src

echo "[test] ctest"
ctest --test-dir "$build_dir" --output-on-failure -j "${JOBS:-2}"

echo "[test] windows (wine)"
ctest --test-dir "$build_dir/windows-cmake" --output-on-failure -j 1

if [ -f ui/package.json ]; then
  echo "[test] ui unit"
  (cd ui && npm run --silent test)
  if grep -q '"e2e"' ui/package.json; then
    echo "[test] ui end-to-end"
    (cd ui && npm run --silent e2e)
  fi
fi
echo "[test] all suites passed"
