#!/usr/bin/env bash
# Renders the hicolor sizes of each icon from its SVG (rsvg-convert, Debian's librsvg2-bin). The
# PNGs are kept in the repository so a build needs no renderer; run this again after an SVG changes.
set -euo pipefail
cd "$(dirname "$0")"
for svg in *.svg; do
  name=${svg%.svg}
  for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "${size}x${size}/${name}.png"
  done
done
