#!/usr/bin/env bash
# Draws the application icon (a gold crystal and a pickaxe on a dark tile) with ImageMagick.
# The PNGs are committed; run this again only to change the drawing.
set -euo pipefail
cd "$(dirname "$0")"
draw() {
  convert -size 256x256 xc:none \
    -fill '#050405' -stroke '#f2b233' -strokewidth 8 -draw 'roundrectangle 8,8 248,248 52,52' \
    -stroke none -fill '#f2b233' -draw 'polygon 128,44 188,104 128,212 68,104' \
    -fill '#ffd873' -draw 'polygon 128,44 158,104 128,212 98,104' \
    -fill '#c98a1288' -draw 'polygon 68,104 188,104 128,212' \
    -stroke '#e8e2d6' -strokewidth 14 -draw 'line 64,196 150,110' \
    -stroke '#9aa3ad' -strokewidth 16 -fill none -draw 'bezier 118,78 168,70 200,112' \
    -resize "$1" -depth 8 "$2"
}
draw 256x256 window-icon.png
draw 64x64 tray-icon.png
