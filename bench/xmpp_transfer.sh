#!/bin/sh
# A file of 100 MB (or the size given) shared with the room unit's own client
# through the XMPP server's SOCKS5 proxy by a slixmpp peer, beside the same
# bytes over a bare loopback socket in the same run, and the longest stall of
# the client's GUI thread while the progress updates arrive.
#
#   ip netns exec NAME env TESSALO_VAR=... bench/xmpp_transfer.sh [build-dir] [megabytes]
#
# Needs the services of scripts/services.sh (TESSALO_VAR, default ./var) and a built
# build/tests/bench_xmpp_transfer. The client logs in as the unit's fixed
# admin account, which no test may hold at the same time.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
MB=${2:-100}
[ -x "$BUILD/tests/bench_xmpp_transfer" ] || { echo "no $BUILD/tests/bench_xmpp_transfer: build it first" >&2; exit 1; }
export TESSALO_VAR=${TESSALO_VAR:-$SRC/var}
export TESSALO_SOURCE_DIR="$SRC" TESSALO_BIN_DIR="$BUILD/bin"
exec "$BUILD/tests/bench_xmpp_transfer" "$MB"
