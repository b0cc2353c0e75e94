#!/bin/sh
# Whiteboard pen and eraser costs on one page: the time per added segment
# when the page holds 1k, 10k and 50k segments, a full redraw at 10k and an
# eraser sweep across the page at 50k, each beside a plain graphics view
# holding the same polygons, measured in the same run. Then, on an Xvfb of
# 1920x1080 of its own: resident memory against the number of pages (each
# page left is stored with its thumbnail), and the time to put a 2, 16 and
# 64 megapixel PNG on the board beside a bare QImageReader read of the same
# file scaled to the desktop.
#
#   bench/whiteboard.sh [build-dir] [segments] [pages]
#
# Needs a built build/tests/wbbench; the segment figures run on Qt's
# offscreen platform, the others need Xvfb.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
MAX=${2:-50000}
PAGES=${3:-100}
[ -x "$BUILD/tests/wbbench" ] || { echo "no $BUILD/tests/wbbench: build the wbbench target first" >&2; exit 1; }
WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
XVFB=
trap '[ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null; rm -rf "$WORK"' EXIT INT TERM
TESSALO_HOME=$WORK QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 "$BUILD/tests/wbbench" "$MAX"

# Xvfb names its display on the descriptor once it answers; the read waits
# for that (or for its end).
mkfifo "$WORK/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB=$!
read -r NUM <"$WORK/display" || { echo "Xvfb did not start: $(cat "$WORK/xvfb.log")" >&2; exit 1; }
DISPLAY=:$NUM
export DISPLAY
mkdir -p "$WORK/pages" "$WORK/pictures"
TESSALO_HOME=$WORK/pages TMPDIR=$WORK/pages QT_QPA_PLATFORM=xcb "$BUILD/tests/wbbench" pages "$PAGES"
TESSALO_HOME=$WORK/pictures TMPDIR=$WORK/pictures QT_QPA_PLATFORM=xcb "$BUILD/tests/wbbench" pictures "$WORK/pictures"
