#!/bin/sh
# A file of 100 MB (or the size given) offered by a slixmpp peer (admitted
# into the room as a participant is: a Register handshake with NUVPlayer,
# which gives its account a password of its own), in turns,
# to the room unit's own client and to a bare QXmpp client, both taking it
# through the XMPP server's SOCKS5 proxy and writing it to disk, each timed
# from the offer to the last byte written (5 rounds, or the number given:
# median and min-max), the ratio of the two, and the longest stall of the
# unit client's GUI thread while its progress updates arrive.
#
#   ip netns exec NAME env TESSALO_VAR=... bench/xmpp_transfer.sh [build-dir] [megabytes] [rounds]
#
# Needs the services of scripts/services.sh (TESSALO_VAR, default ./var) and a built
# build/tests/bench_xmpp_transfer and build/bin/NUVPlayer (on port 9984, with
# a scratch unit database: run it in a network namespace of your own). The
# client logs in as the unit's fixed admin account, which no test may hold
# at the same time.
set -eu
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-${TESSALO_BUILD:-$SRC/build}}" && pwd)
MB=${2:-$(bench_pick 100 10)}
ROUNDS=${3:-$(bench_pick 5 2)}
for f in tests/bench_xmpp_transfer bin/NUVPlayer; do
  [ -x "$BUILD/$f" ] || { echo "no $BUILD/$f: build the bench_xmpp_transfer and NUVPlayer targets first" >&2; exit 1; }
done
export TESSALO_VAR=${TESSALO_VAR:-$SRC/var}
export TESSALO_SOURCE_DIR="$SRC" TESSALO_BIN_DIR="$BUILD/bin"
. "$SRC/bench/ports.sh"
bench_hold_port 9984
exec "$BUILD/tests/bench_xmpp_transfer" "$MB" "$ROUNDS"
