#!/bin/sh
# Tapquarry launcher (installed by make install as bin/tapquarry): starts the current version from
# its own folder, where it finds its icons.
cd -P "$(dirname "$(readlink -f "$0")")/../lib/tapquarry/current" && exec ./tapquarry "$@"
