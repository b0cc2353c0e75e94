#!/bin/sh
# Room login speed: time from the client's login call to the first presence
# another XMPP client sees, median of 20 logins, printed beside a bare QXmpp
# login to the same server in the same run. Needs scripts/services.sh up and
# port 9984 free (the run takes the shared test lock).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" -j4 --target bench_login >/dev/null
export TESSALO_VAR=${TESSALO_VAR:-/work/var-dev}
export TESSALO_SOURCE_DIR="$root" TESSALO_BIN_DIR="$build/bin"
exec flock /tmp/tessalo-ctest.lock "$build/tests/bench_login" "${1:-20}"
