#!/usr/bin/env bash
# Sizes of the UI's production build: what the first screen loads (entry script, its preloaded imports
# and the stylesheet), raw and gzip, and the largest chunks that load on demand.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dist="$root/ui/dist"
if [ ! -f "$dist/index.html" ]; then
  (cd "$root/ui" && npm run --silent build >/dev/null)
fi
node "$root/bench/ui-bundle/sizes.mjs" "$dist"
