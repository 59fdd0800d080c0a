#!/usr/bin/env bash
# `make install`: the built host as a per-user desktop application under PREFIX (default ~/.local).
#   lib/tapquarry/<version>/      one tree per version (the update service adds newer ones)
#   lib/tapquarry/current         link to the running version, switched with one rename
#   bin/tapquarry                 launcher: starts current/tapquarry from its own folder
#   share/applications/tapquarry.desktop, share/icons/hicolor/<size>/apps/tapquarry.png
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"
prefix="${PREFIX:-$HOME/.local}"
lib="$prefix/lib/tapquarry"
version="${VERSION:-$APP_VERSION}"
host_exe="${HOST_EXE:-$build_dir/host/tapquarry}"  # tests install hosts built for them

mkdir -p "$lib" "$prefix/bin" "$prefix/share/applications"
staging="$(mktemp -d "$lib/.staging-XXXXXX")"
scripts/release-tree.sh "$host_exe" "$staging"
chmod 0755 "$staging"
if [ -d "$lib/$version" ]; then
  # This version may be running from there: swap the trees in one step, so that `current` never
  # points at nothing, and leave the old tree (now under the staging name) for the next start to
  # prune instead of deleting it under the running copy.
  python3 - "$staging" "$lib/$version" <<'PY'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
if libc.renameat2(AT_FDCWD, sys.argv[1].encode(), AT_FDCWD, sys.argv[2].encode(), RENAME_EXCHANGE) != 0:
    sys.exit(f"[install] cannot swap in the new tree: {os.strerror(ctypes.get_errno())}")
PY
  mv -T "$staging" "$lib/.old-$version-$$"
else
  mv -T "$staging" "$lib/$version"
fi
ln -sfn "$version" "$lib/.current-$$"
mv -T "$lib/.current-$$" "$lib/current"
# What was installed by hand is what starts next, not an update still waiting for its first start.
rm -f "$lib/pending" "$lib/pending-started"

install -m 0755 scripts/launcher.sh "$prefix/bin/tapquarry.new"
mv -f "$prefix/bin/tapquarry.new" "$prefix/bin/tapquarry"

for size in 32 48 64 128 256; do
  dir="$prefix/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  convert host/icons/window-icon.png -resize "${size}x${size}" "$dir/tapquarry.png"
done
cat > "$prefix/share/applications/tapquarry.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Tapquarry
Comment=Mine TORQ on the Brenvale network, play and listen
Exec=$prefix/bin/tapquarry
Icon=tapquarry
Terminal=false
Categories=Game;Network;
StartupWMClass=tapquarry
DESKTOP
command -v update-desktop-database >/dev/null && update-desktop-database -q "$prefix/share/applications" || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
echo "[install] Tapquarry $version installed under $prefix (start: $prefix/bin/tapquarry)"
