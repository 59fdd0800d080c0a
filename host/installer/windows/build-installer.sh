#!/usr/bin/env bash
# Builds the Windows installer around one version tree (tapquarry.exe and the files it reads).
# Usage: build-installer.sh <tree dir> <version> <out .exe>
# The art is rendered from art/*.svg and the window icon; the install and uninstall lists are made
# from the tree, so the uninstaller removes exactly what was installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
tree="$(cd "$1" && pwd)"
version="$2"
out="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
[[ "$version" =~ ^[0-9]+(\.[0-9]+){2,3}$ ]] || { echo "[installer] version must be three or four numbers" >&2; exit 1; }
[ -f "$tree/tapquarry.exe" ] || { echo "[installer] $tree has no tapquarry.exe" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for picture in sidebar header; do
  rsvg-convert "$here/art/$picture.svg" -o "$work/$picture.png"
  convert "$work/$picture.png" -background white -flatten -type TrueColor "BMP3:$work/$picture.bmp"
done
convert "$root/host/icons/window-icon.png" -define icon:auto-resize=256,48,32,16 "$work/tapquarry.ico"

# NSIS strings: a quote or a dollar in a file name would need escaping; release trees have neither.
(cd "$tree" && find . -type f | sort) > "$work/files.txt"
if grep -q '[$"`]' "$work/files.txt"; then echo "[installer] unexpected characters in file names" >&2; exit 1; fi
python3 - "$tree" "$work" <<'PY'
import os, sys
tree, work = sys.argv[1:]
files = [line.strip()[2:] for line in open(os.path.join(work, "files.txt")) if line.strip()]
win = lambda path: path.replace("/", "\\")
with open(os.path.join(work, "files.nsh"), "w") as out:
    for name in files:
        folder = os.path.dirname(name)
        out.write(f'SetOutPath "$INSTDIR{chr(92) + win(folder) if folder else ""}"\n')
        out.write(f'File "{os.path.join(tree, name)}"\n')
folders = sorted({os.path.dirname(n) for n in files if os.path.dirname(n)}, key=lambda f: -f.count("/"))
with open(os.path.join(work, "unfiles.nsh"), "w") as out:
    for name in files:
        out.write(f'Delete "$INSTDIR\\{win(name)}"\n')
    for folder in folders:
        out.write(f'RMDir "$INSTDIR\\{win(folder)}"\n')
PY
version4="$version"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] && version4="$version.0"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION4="$version4" -DOUT_FILE="$out" -DART="$work" \
  -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" "$here/tapquarry.nsi"
echo "[installer] $out"
