#!/usr/bin/env bash
# Renders the application icons from app-icon.svg with headless Chromium and scales them with ImageMagick.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../public/icons"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf '<html><body style="margin:0">%s</body></html>' "$(cat "$here/app-icon.svg")" > "$tmp/icon.html"
/usr/bin/chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
  --disable-component-update --no-first-run --hide-scrollbars --window-size=512,512 \
  --screenshot="$tmp/icon.png" "file://$tmp/icon.html" >/dev/null 2>&1
convert "$tmp/icon.png" -resize 512x512 -strip "$out/icon-512.png"
convert "$tmp/icon.png" -resize 192x192 -strip "$out/icon-192.png"
