#!/bin/sh
# Whiteboard export costs: a board of 20 pages of 5k pen segments each saved
# as one PDF document and as PNG pictures (time per page), the picture store
# of a page change (grab + PNG), and a bare QPainter drawing the same lines
# onto the same pages; then one page of 10k and of 50k segments saved as PDF
# beside a bare QPdfWriter writing the same page (the pages of both compared
# with pdftoppm), with the growth from 10k to 50k.
#
#   bench/whiteboard_export.sh [build-dir] [pages] [segments] [rounds]
#
# Needs a built build/tests/wbexportbench; runs on Qt's offscreen platform.
# Every step has a bound; the script exits non-zero when one fails or does
# not end.
set -eu
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
PAGES=${2:-$(bench_pick 20 3)}
SEGMENTS=${3:-5000}
ROUNDS=${4:-$(bench_pick 9 1)}
[ -x "$BUILD/tests/wbexportbench" ] || { echo "no $BUILD/tests/wbexportbench: build the wbexportbench target first" >&2; exit 1; }
. "$SRC/bench/wbsteps.sh"
# The files go to memory where the machine has a tmpfs there: a disk's
# flushes (the export commits its file) shared with other work would drown
# the figures.
SCRATCH=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && SCRATCH=/dev/shm
WORK=$(mktemp -d "$SCRATCH/tessalo-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
OFFSCREEN="env TESSALO_HOME=$WORK TMPDIR=$WORK QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1"
wb_step pages 600 "the pages it draws, stores and exports" $OFFSCREEN "$BUILD/tests/wbexportbench" "$PAGES" "$SEGMENTS"
wb_step "one page" 600 "the one-page exports and the comparison of their pages (pdftoppm)" \
    $OFFSCREEN "$BUILD/tests/wbexportbench" onepage "$ROUNDS"
wb_end
