#!/bin/sh
# Desktop annotation overlay costs: the time per added segment and per
# repaint when the overlay holds 10k, 25k and 50k segments, and one eraser
# step at 10k, each beside a plain graphics view holding the same polygons,
# measured in the same run.
#
#   bench/annotation.sh [build-dir]
#
# Every step has a bound; the script exits non-zero when one fails or does
# not end. Needs a built build/tests/annotbench; runs on Qt's offscreen platform.
set -eu
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
[ -x "$BUILD/tests/annotbench" ] || { echo "no $BUILD/tests/annotbench: build the annotbench target first" >&2; exit 1; }
. "$SRC/bench/wbsteps.sh"
WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
wb_step annot 600 "the overlay drawing, repaints and eraser steps" \
    env TESSALO_HOME=$WORK TMPDIR=$WORK QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 "$BUILD/tests/annotbench"
wb_end
