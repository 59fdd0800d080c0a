#!/bin/sh
# Tapquarry launcher (installed by make install as bin/tapquarry): starts the installed version from
# its own folder, where it finds its icons. An update waits as `pending` until it has shown its
# window once; it gets one start, and when it never got that far the version that did starts again.
lib="$(dirname "$(readlink -f "$0")")/../lib/tapquarry"
if [ -L "$lib/pending" ]; then
  if [ -e "$lib/pending-started" ]; then
    echo "[launcher] version $(readlink "$lib/pending") did not open its window; starting $(readlink "$lib/current") again" >&2
    rm -f "$lib/pending" "$lib/pending-started"
  else
    : > "$lib/pending-started"
    cd -P "$lib/pending" && exec ./tapquarry "$@"
  fi
fi
cd -P "$lib/current" && exec ./tapquarry "$@"
