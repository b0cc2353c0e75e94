#!/bin/sh
# Room login speed: time from the client's login call to the first presence
# another XMPP client sees, median of 20 logins, printed beside a bare QXmpp
# login to the same server in the same run, and the ratio of the two. Needs
# scripts/services.sh up; binds port 9984: run it in a network namespace of
# your own (outside one it waits for the lock the tests take).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" -j4 --target bench_login >/dev/null
export TESSALO_VAR=${TESSALO_VAR:-/work/var-dev}
export TESSALO_SOURCE_DIR="$root" TESSALO_BIN_DIR="$build/bin"
. "$root/bench/ports.sh"
bench_hold_port 9984
exec "$build/tests/bench_login" "${1:-20}"
