#!/bin/sh
# Whiteboard pen and eraser costs on one page: the time per added segment
# when the page holds 1k, 10k and 50k segments, a full redraw at 10k and an
# eraser sweep across the page at 50k, each beside a plain graphics view
# holding the same polygons, measured in the same run.
#
#   bench/whiteboard.sh [build-dir] [segments]
#
# Needs a built build/tests/wbbench; runs on Qt's offscreen platform.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
MAX=${2:-50000}
[ -x "$BUILD/tests/wbbench" ] || { echo "no $BUILD/tests/wbbench: build the wbbench target first" >&2; exit 1; }
WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
TESSALO_HOME=$WORK QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 "$BUILD/tests/wbbench" "$MAX"
