#!/bin/sh
# One pair file download of 200 MB (or the size given) by the room unit's
# client from our pair file server on port 9980, beside curl fetching the
# same address in the same run.
#
#   bench/pair_download.sh [build-dir] [megabytes]
#
# Needs a built build/bin/PairFileServer and build/tests/bench_pair_download.
# Port 9980 of 127.0.0.1 is fixed: run it where no test holds it (in a
# network namespace of its own, for one).
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
MB=${2:-200}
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
head -c "$((MB * 1024 * 1024))" /dev/urandom >"$WORK/pair/big.bin"

export TESSALO_HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
"$BUILD/bin/PairFileServer" --address 127.0.0.1 --port 9980 --folder "$WORK/pair" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
i=0
until curl -s -o /dev/null "http://127.0.0.1:9980/"; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "the pair file server did not start:" >&2; cat "$WORK/server.log" >&2; exit 1; }
    sleep 0.1
done

URL=http://127.0.0.1:9980/big.bin
set -- $("$BUILD/tests/bench_pair_download" "$URL" "$WORK/client")
CLIENT_S=$1 CLIENT_BYTES=$2
CURL_S=$(curl -s -o "$WORK/curl/big.bin" -w '%{time_total}' "$URL")
cmp -s "$WORK/pair/big.bin" "$WORK/client/big.bin" || { echo "the client's copy differs" >&2; exit 1; }
awk -v mb="$MB" -v c="$CLIENT_S" -v k="$CURL_S" -v b="$CLIENT_BYTES" 'BEGIN {
    printf "pair download of %d MB (%d bytes stored)\n", mb, b
    printf "  client (CPairHttpDownload)  %7.3f s  %8.1f MB/s\n", c, mb / c
    printf "  curl, same address          %7.3f s  %8.1f MB/s\n", k, mb / k
    printf "  client / curl               %7.2f\n", k / c
}'
