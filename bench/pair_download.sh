#!/bin/sh
# A pair file download of 200 MB (or the size given) by the room unit's
# client from our pair file server on port 9980, beside curl fetching the
# same address in the same run (three of each, taking turns). The file is a
# video: the client stores only the types a room takes.
#
#   bench/pair_download.sh [build-dir] [megabytes]
#
# Needs a built build/bin/PairFileServer and build/tests/bench_pair_download.
# Port 9980 of 127.0.0.1 is fixed: run it where no test holds it (in a
# network namespace of its own, for one).
set -eu
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
MB=${2:-$(bench_pick 200 20)}
for f in "$BUILD/bin/PairFileServer" "$BUILD/tests/bench_pair_download"; do
    [ -x "$f" ] || { echo "no $f: build it first" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 1; }

WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
SERVER_PID=
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
mkdir -p "$WORK/home/config" "$WORK/pair" "$WORK/client" "$WORK/curl"
mkdir -m 700 "$WORK/runtime"
# Served under its share's name (the stored name with the share's value),
# as the room unit's client stores a pair file; the client stores "big.mp4".
SERVED=big~0123456789abcdef0123456789abcdef.mp4
head -c "$((MB * 1024 * 1024))" /dev/urandom >"$WORK/pair/$SERVED"

export TESSALO_HOME="$WORK/home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$WORK/runtime"
"$BUILD/bin/PairFileServer" --address 127.0.0.1 --port 9980 --folder "$WORK/pair" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
i=0
until curl -s -o /dev/null "http://127.0.0.1:9980/"; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "the pair file server did not start:" >&2; cat "$WORK/server.log" >&2; exit 1; }
    sleep 0.1
done

URL=http://127.0.0.1:9980/$SERVED
# Three of each, taking turns, so a change of the shared machine's load
# meets both alike; the medians are compared.
CLIENT_ALL= CURL_ALL=
for run in 1 2 3; do
    rm -f "$WORK/client/big.mp4" "$WORK/curl/big.mp4"
    set -- $("$BUILD/tests/bench_pair_download" "$URL" "$WORK/client")
    CLIENT_ALL="$CLIENT_ALL $1" CLIENT_BYTES=$2
    cmp -s "$WORK/pair/$SERVED" "$WORK/client/big.mp4" || { echo "the client's copy differs" >&2; exit 1; }
    CURL_ALL="$CURL_ALL $(curl -s -o "$WORK/curl/big.mp4" -w '%{time_total}' "$URL")"
done
median() { printf '%s\n' $1 | sort -g | sed -n 2p; }
awk -v mb="$MB" -v c="$(median "$CLIENT_ALL")" -v k="$(median "$CURL_ALL")" -v b="$CLIENT_BYTES" \
    -v cs="$CLIENT_ALL" -v ks="$CURL_ALL" 'BEGIN {
    printf "pair download of %d MB (%d bytes stored), median of three\n", mb, b
    printf "  client (CPairHttpDownload)  %7.3f s  %8.1f MB/s   (runs:%s s)\n", c, mb / c, cs
    printf "  curl, same address          %7.3f s  %8.1f MB/s   (runs:%s s)\n", k, mb / k, ks
    printf "  client / curl               %7.2f   (goal: at least 0.9)\n", k / c
}'
