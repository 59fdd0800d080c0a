#!/usr/bin/env bash
# Assembles one version tree (what lib/tapquarry/<version>/ holds) from a build: the host and the
# files it reads from its working folder. Usage: release-tree.sh <host executable> <out dir>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
host_exe="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out/icons"
install -m 0755 "$host_exe" "$out/tapquarry"
install -m 0644 "$root/host/icons/tray-icon.png" "$root/host/icons/window-icon.png" "$out/icons/"
