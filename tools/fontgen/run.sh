#!/usr/bin/env bash
# Regenerates the menu and toast font data from the DejaVu fonts. Run by hand
# after changing the generator; needs the Debian packages libfreetype-dev and
# fonts-dejavu-core (neither is needed to build the program).
# Prints the size of the coverage array: put it into UI_FONT_BITS in ui/fonts.h.
set -euo pipefail
cd "$(dirname "$0")/../.."
font_dir=${1:-/usr/share/fonts/truetype/dejavu}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cc -O2 -Wall -Wextra -o "$out/fontgen" tools/fontgen/fontgen.c $(pkg-config --cflags --libs freetype2)
"$out/fontgen" "$font_dir" ui/font_data.cpp ui/toast_font_data.cpp
