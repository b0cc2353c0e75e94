#!/bin/sh
# Selection frame and page scan costs: the time per resize drag step with a
# 3840x2160 picture (read once per drag) beside reading and scaling that
# picture from disk at every step, in the same run; and the page scan at the
# end of every gesture with 20 pages of 1,000 items.
#
#   bench/whiteboard_frame.sh [build-dir] [drag-steps]
#
# Every step has a bound; the script exits non-zero when one fails or does
# not end. Needs a built build/tests/wbframebench; runs on Qt's offscreen platform.
set -eu
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
STEPS=${2:-$(bench_pick 40 10)}
[ -x "$BUILD/tests/wbframebench" ] || { echo "no $BUILD/tests/wbframebench: build the wbframebench target first" >&2; exit 1; }
. "$SRC/bench/wbsteps.sh"
WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
wb_step wbframe 600 "the resize drag steps and the page scans" \
    env TESSALO_HOME=$WORK QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 "$BUILD/tests/wbframebench" "$STEPS"
wb_end
