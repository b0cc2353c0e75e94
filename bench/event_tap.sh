#!/bin/sh
# Mouse collaboration latency: from an XTest motion on the participant's
# display (an Xvfb of 1920x1080) to the room display's pointer moving (a
# second Xvfb of 3840x1080, XQueryPointer), through the participant build's
# input capture, the collaboration mouse client and the real NUVMouseServer;
# beside the same "M" record written straight to the pointer server in the
# same run. Prints p50 and p99 of each.
#
#   bench/event_tap.sh [build-dir] [moves]
#
# Needs a built build/tests/bench_event_tap and build/bin/NUVMouseServer.
# Port 9989 is fixed: run it where no other pointer server listens (in a
# network namespace of its own on a shared machine).
set -eu
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-${TESSALO_BUILD:-$SRC/build}}" && pwd)
MOVES=${2:-$(bench_pick 500 100)}
[ -x "$BUILD/tests/bench_event_tap" ] || { echo "no $BUILD/tests/bench_event_tap: build the bench_event_tap target first" >&2; exit 1; }
[ -x "$BUILD/bin/NUVMouseServer" ] || { echo "no $BUILD/bin/NUVMouseServer: build it first" >&2; exit 1; }
TESSALO_BIN_DIR=$BUILD/bin TESSALO_SOURCE_DIR=$SRC "$BUILD/tests/bench_event_tap" "$MOVES" 2>"${TMPDIR:-/tmp}/event_tap.$$.err" || { tail -n 5 "${TMPDIR:-/tmp}/event_tap.$$.err" >&2; rm -f "${TMPDIR:-/tmp}/event_tap.$$.err"; exit 1; }
rm -f "${TMPDIR:-/tmp}/event_tap.$$.err"
