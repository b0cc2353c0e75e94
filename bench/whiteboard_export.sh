#!/bin/sh
# Whiteboard export costs: a board of 20 pages of 5k pen segments each saved
# as one PDF document and as PNG pictures (time per page), the picture store
# of a page change (grab + PNG), and a bare QPainter on a QPrinter drawing
# the same polygons into the same page box, measured in the same run.
#
#   bench/whiteboard_export.sh [build-dir] [pages] [segments]
#
# Needs a built build/tests/wbexportbench; runs on Qt's offscreen platform.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
PAGES=${2:-20}
SEGMENTS=${3:-5000}
[ -x "$BUILD/tests/wbexportbench" ] || { echo "no $BUILD/tests/wbexportbench: build the wbexportbench target first" >&2; exit 1; }
WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM
TESSALO_HOME=$WORK TMPDIR=$WORK QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 \
  "$BUILD/tests/wbexportbench" "$PAGES" "$SEGMENTS"
