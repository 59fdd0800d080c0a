#!/usr/bin/env bash
# Makes a fresh 64-bit Wine prefix in $1 for one test run (about 15 s on an idle machine). No Mono,
# Gecko or menu entries: nothing is downloaded and nothing reaches the user's desktop.
set -euo pipefail
prefix="$1"
rm -rf "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
# wineboot returns before the prefix is written out; the server ends once it is.
wineserver -w
test -f "$prefix/system.reg"
