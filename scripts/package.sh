#!/usr/bin/env bash
# `make package [VERSION=x.y.z]`: one release of the desktop host, published into a releases folder
# that devnet serves (RELEASES_DIR, default build/releases):
#   downloads/tapquarry-<version>-linux-x86_64.tar.gz   the version tree as a tar archive
#   downloads/tapquarry-latest-linux-x86_64.tar.gz      the same archive for the download fallback
#   downloads/Tapquarry-<version>-setup.exe              the Windows installer (when a Windows build of
#   downloads/Tapquarry-latest-setup.exe                 this version is at hand), and its fallback copy
#   deskapp-latest.json                                  the release manifest
#   version.json                                         the version information, deskapp = <version>
# Every download has its prehashed minisign signature beside it (<file>.minisig), whose trusted
# comment binds it to the version and the file name. Every file is written beside its place and
# renamed into it, so that devnet never serves half of one.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"
version="${VERSION:-$APP_VERSION}"
releases="${RELEASES_DIR:-$build_dir/releases}"
work="$build_dir/package-$version"
[ -f "${UPDATE_SIGNING_KEY:-}" ] || { echo "[package] UPDATE_SIGNING_KEY names no key file" >&2; exit 1; }
[[ "$version" =~ ^[0-9]+(\.[0-9]+){2,3}$ ]] || { echo "[package] VERSION must be digits and dots, three or four parts" >&2; exit 1; }

if [ -n "${HOST_EXE:-}" ]; then
  host_exe="$HOST_EXE"  # a host built elsewhere for this version (tests)
elif [ "$version" = "$APP_VERSION" ]; then
  host_exe="$build_dir/host/tapquarry"
else
  # Same sources, another version setting: its own UI build and host build.
  echo "[package] building $version"
  (cd ui && VITE_APP_VERSION="$version" npx vite build --logLevel warn --outDir "$work/ui-dist" --emptyOutDir)
  cmake -S . -B "$work/native" "${cmake_settings[@]}" -DAPP_VERSION="$version" -DUI_DIST="$work/ui-dist" \
    > "$work.configure.log" 2>&1 || { cat "$work.configure.log"; exit 1; }
  cmake --build "$work/native" --target tapquarry -j "${JOBS:-2}"
  host_exe="$work/native/host/tapquarry"
fi

downloads="$releases/downloads"
mkdir -p "$downloads"
staged="$(mktemp -d "$releases/.publish-XXXXXX")"
trap 'rm -rf "$staged"' EXIT

# sign <file> <published name>: the signature of <file> as the download <published name>.
sign() {
  minisign -S -s "$UPDATE_SIGNING_KEY" -t "version:$version file:$2" -x "$1.minisig" -m "$1" >/dev/null
}
# publish <staged file> <name>: signature first, then the file, each renamed into place.
publish() {
  mv -f "$1.minisig" "$downloads/$2.minisig"
  mv -f "$1" "$downloads/$2"
}

name="tapquarry-$version-linux-x86_64.tar.gz"
latest="tapquarry-latest-linux-x86_64.tar.gz"
scripts/release-tree.sh "$host_exe" "$work/tree"
tar --format=ustar --owner=0 --group=0 --numeric-owner --sort=name --mtime=@0 \
  -C "$work/tree" -czf "$staged/$name" .
cp "$staged/$name" "$staged/$latest"
sign "$staged/$name" "$name"
sign "$staged/$latest" "$latest"
cp "$staged/$name.minisig" "$staged/manifest-signature"
publish "$staged/$name" "$name"
publish "$staged/$latest" "$latest"

# Windows: the installer around the cross-built tree (scripts/build-windows.sh writes build/windows for
# the configured version; WINDOWS_TREE names another, as tests do).
windows_tree="${WINDOWS_TREE:-}"
if [ -z "$windows_tree" ] && [ "$version" = "$APP_VERSION" ] && [ -f "$build_dir/windows/tapquarry.exe" ]; then
  windows_tree="$build_dir/windows"
fi
setup=""
if [ -n "$windows_tree" ]; then
  setup="Tapquarry-$version-setup.exe"
  host/installer/windows/build-installer.sh "$windows_tree" "$version" "$staged/$setup" >/dev/null
  cp "$staged/$setup" "$staged/Tapquarry-latest-setup.exe"
  sign "$staged/$setup" "$setup"
  sign "$staged/Tapquarry-latest-setup.exe" "Tapquarry-latest-setup.exe"
  cp "$staged/$setup.minisig" "$staged/windows-signature"
  publish "$staged/$setup" "$setup"
  publish "$staged/Tapquarry-latest-setup.exe" "Tapquarry-latest-setup.exe"
else
  echo "[package] no Windows build of $version at hand (scripts/build-windows.sh); the Windows installer is left out"
fi

# The manifest names only files already in place; the version information announces the release last.
python3 - "$releases" "$staged" "$version" "$name" "$SERVER_ORIGIN" "${RELEASE_NOTES:-}" \
  "$root/devnet/releases/version.json" "$setup" <<'PY'
import datetime, json, os, sys
releases, staged, version, name, origin, notes, default_info, setup = sys.argv[1:]

def write_beside(path, doc):
    temp = os.path.join(staged, os.path.basename(path))
    with open(temp, "w") as out:
        json.dump(doc, out, indent=2)
    os.replace(temp, path)

signature = open(os.path.join(staged, "manifest-signature")).read()
platforms = {"linux-x86_64": {"url": f"{origin}/download/{name}", "signature": signature}}
if setup:
    # The installer-kind key is tried first; the plain key serves readers that know only that one.
    installer = {"url": f"{origin}/download/{setup}",
                 "signature": open(os.path.join(staged, "windows-signature")).read()}
    platforms["windows-x86_64-nsis"] = installer
    platforms["windows-x86_64"] = dict(installer)
write_beside(os.path.join(releases, "deskapp-latest.json"), {
    "version": version,
    "notes": notes,
    "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
    "platforms": platforms,
})
info_file = os.path.join(releases, "version.json")
info = json.load(open(info_file if os.path.exists(info_file) else default_info))
info["deskapp"] = version
if notes:
    info["notes"] = notes
write_beside(info_file, info)
PY
echo "[package] $downloads/$name (+ .minisig, and as $latest)${setup:+, $setup (+ .minisig, and as Tapquarry-latest-setup.exe)}, manifest and version information in $releases"
