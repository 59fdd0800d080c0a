#!/usr/bin/env bash
# `make uninstall`: removes what make install (and later updates) put under PREFIX. The user's data
# (web view profile, key file, settings) stays.
set -euo pipefail
prefix="${PREFIX:-$HOME/.local}"
rm -rf "$prefix/lib/tapquarry"
if grep -q 'Tapquarry launcher' "$prefix/bin/tapquarry" 2>/dev/null; then rm -f "$prefix/bin/tapquarry"; fi
rm -f "$prefix/share/applications/tapquarry.desktop"
for size in 32 48 64 128 256; do rm -f "$prefix/share/icons/hicolor/${size}x${size}/apps/tapquarry.png"; done
command -v update-desktop-database >/dev/null && update-desktop-database -q "$prefix/share/applications" || true
echo "[uninstall] Tapquarry removed from $prefix (user data kept)"
