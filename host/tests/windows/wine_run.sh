#!/usr/bin/env bash
# Runs a Windows program with wine64 in the suite's prefix ($TAPQUARRY_WINEPREFIX, made by
# wine_prefix.sh). Wine's own chatter is off; the program's output and exit code pass through.
set -euo pipefail
export WINEPREFIX="${TAPQUARRY_WINEPREFIX:?set TAPQUARRY_WINEPREFIX}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
exec /usr/lib/wine/wine64 "$@"
