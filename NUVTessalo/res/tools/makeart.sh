#!/bin/sh
# Draws the client's artwork into NUVTessalo/res/Images: our own simple shapes,
# made with Qt (makeart.cpp) and, for the busy animation, ffmpeg.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../Images"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -o "$tmp/makeart" "$here/makeart.cpp" $(pkg-config --cflags --libs Qt5Gui)
"$tmp/makeart" "$out"
ffmpeg -loglevel error -y -framerate 10 -i "$out/frame%d.png" \
  -filter_complex "split[a][b];[a]palettegen[p];[b][p]paletteuse" -loop 0 "$out/loading.gif"
rm -f "$out"/frame*.png
