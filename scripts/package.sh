#!/usr/bin/env bash
# `make package [VERSION=x.y.z]`: one release of the desktop host, published into a releases folder
# that devnet serves (RELEASES_DIR, default build/releases):
#   downloads/tapquarry-<version>-linux-x86_64.tar.gz   the version tree as a tar archive
#   downloads/….tar.gz.minisig                           its prehashed minisign signature
#   downloads/tapquarry-latest-linux-x86_64.tar.gz       the same archive for the download fallback
#   deskapp-latest.json                                  the release manifest
#   version.json                                         the version information, deskapp = <version>
# The trusted comment binds the signature to the version and file name.
set -euo pipefail
source "$(dirname "$0")/settings.sh"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"
version="${VERSION:-$APP_VERSION}"
releases="${RELEASES_DIR:-$build_dir/releases}"
work="$build_dir/package-$version"
[ -f "${UPDATE_SIGNING_KEY:-}" ] || { echo "[package] UPDATE_SIGNING_KEY names no key file" >&2; exit 1; }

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

name="tapquarry-$version-linux-x86_64.tar.gz"
scripts/release-tree.sh "$host_exe" "$work/tree"
mkdir -p "$releases/downloads"
archive="$releases/downloads/$name"
tar --format=ustar --owner=0 --group=0 --numeric-owner --sort=name --mtime=@0 \
  -C "$work/tree" -czf "$archive" .
minisign -S -s "$UPDATE_SIGNING_KEY" -t "version:$version file:$name" -x "$archive.minisig" -m "$archive" >/dev/null
cp "$archive" "$releases/downloads/tapquarry-latest-linux-x86_64.tar.gz"

python3 - "$releases" "$version" "$name" "$SERVER_ORIGIN" "${RELEASE_NOTES:-}" "$root/devnet/releases/version.json" <<'PY'
import datetime, json, os, sys
releases, version, name, origin, notes, default_info = sys.argv[1:]
signature = open(os.path.join(releases, "downloads", name + ".minisig")).read()
manifest = {
    "version": version,
    "notes": notes,
    "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
    "platforms": {"linux-x86_64": {"url": f"{origin}/download/{name}", "signature": signature}},
}
json.dump(manifest, open(os.path.join(releases, "deskapp-latest.json"), "w"), indent=2)
info_file = os.path.join(releases, "version.json")
info = json.load(open(info_file if os.path.exists(info_file) else default_info))
info["deskapp"] = version
if notes:
    info["notes"] = notes
json.dump(info, open(info_file, "w"), indent=2)
PY
echo "[package] $archive (+ .minisig), manifest and version information in $releases"
