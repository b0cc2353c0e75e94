#!/bin/sh
# Room login speed: time from the client's login call to the first presence
# another XMPP client sees, median of 20 logins, printed beside a bare QXmpp
# login to the same server in the same run, and the ratio of the two.
#
#   ip netns exec NAME env TESSALO_VAR=... bench/login.sh [build-dir] [logins]
#
# Needs the services of scripts/services.sh (TESSALO_VAR, default ./var) and
# a built build/tests/bench_login. Binds port 9984: run it in a network
# namespace of your own (outside one it waits for the lock the tests take).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${TESSALO_BUILD:-$root/build}}
[ -x "$build/tests/bench_login" ] || { echo "no $build/tests/bench_login: build the bench_login target first" >&2; exit 1; }
export TESSALO_VAR=${TESSALO_VAR:-$root/var}
export TESSALO_SOURCE_DIR="$root" TESSALO_BIN_DIR="$build/bin"
. "$root/bench/ports.sh"
bench_hold_port 9984
exec "$build/tests/bench_login" "${2:-20}"
