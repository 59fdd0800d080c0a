#!/usr/bin/env bash
# Theme switch: setTheme to the next painted frame in Chromium on the hub home view (median of 20),
# and the WOFF2 bytes the build packages. Uses ui/dist (built when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
[ -f "$root/ui/dist/index.html" ] || (cd "$root/ui" && npm run --silent build >/dev/null)
exec "$(dirname "$0")/../vitest-bench.sh" "$(dirname "$0")"
