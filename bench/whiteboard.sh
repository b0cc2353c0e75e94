#!/bin/sh
# Whiteboard pen and eraser costs on one page: the time per added segment
# when the page holds 1k, 10k and 50k segments and a full redraw at 10k, each
# beside a plain graphics view holding the same polygons; the eraser's cost
# per removed segment on pages of 10k and 50k segments beside a plain view
# and the bare removal of the same segments (Qt's own), and the growth of
# each. Then, on an Xvfb of 1920x1080 of its own: resident memory against the
# number of pages (each page left is stored with its thumbnail), and the time
# to put a 2 MP JPEG and PNG, a 16 and a 64 MP JPEG on the board beside a bare
# QImageReader read of the same file scaled to the desktop.
#
#   bench/whiteboard.sh [build-dir] [segments] [pages] [eraser-rounds]
#
# Needs a built build/tests/wbbench; the segment and eraser figures run on
# Qt's offscreen platform, the others need Xvfb. Every step has a bound; the
# script exits non-zero when one fails or does not end.
set -eu
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
MAX=${2:-50000}
PAGES=${3:-$(bench_pick 100 10)}
ROUNDS=${4:-$(bench_pick 3 1)}
[ -x "$BUILD/tests/wbbench" ] || { echo "no $BUILD/tests/wbbench: build the wbbench target first" >&2; exit 1; }
. "$SRC/bench/wbsteps.sh"
WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
trap '[ -n "$WB_XVFB" ] && kill "$WB_XVFB" 2>/dev/null; rm -rf "$WORK"' EXIT INT TERM
OFFSCREEN="env TESSALO_HOME=$WORK QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1"
wb_step segments 300 "the segments it draws on the page" $OFFSCREEN "$BUILD/tests/wbbench" "$MAX"
wb_step eraser 600 "the eraser's sweeps on pages of 10k and 50k segments" \
    $OFFSCREEN "$BUILD/tests/wbbench" eraser "$ROUNDS"

wb_start_xvfb "$WORK" 1920x1080x24
mkdir -p "$WORK/pages" "$WORK/pictures"
wb_step pages 600 "the X server $DISPLAY (the board's window shown) and the pages it adds" \
    env TESSALO_HOME="$WORK/pages" TMPDIR="$WORK/pages" QT_QPA_PLATFORM=xcb "$BUILD/tests/wbbench" pages "$PAGES"
wb_step pictures 600 "the X server $DISPLAY (the board's window shown) and the board's paint of each picture" \
    env TESSALO_HOME="$WORK/pictures" TMPDIR="$WORK/pictures" QT_QPA_PLATFORM=xcb "$BUILD/tests/wbbench" pictures \
    "$WORK/pictures"
wb_end
