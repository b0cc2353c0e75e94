#!/bin/sh
# Draws the settings program's own artwork into settings/res/Images with Qt
# (makeart.cpp). The pictures are committed; run this after changing one.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -o "$tmp/makeart" "$here/makeart.cpp" $(pkg-config --cflags --libs Qt5Gui)
"$tmp/makeart" "$here/../Images"
