#!/bin/sh
# Room login speed: time from the client's login call to the first presence
# another XMPP client sees, against the real display program (NUVPlayer with
# a scratch unit database and the real ejabberd), for new visitors (the
# display program stores each and registers its XMPP account, and the client
# waits the prescribed 2000 ms) and for returning ones, each printed beside a
# bare QXmpp login to the same server in the same run (median and min-max of
# 20 logins each), and the ratios; the prescribed waits are printed apart.
#
#   ip netns exec NAME env TESSALO_VAR=... bench/login.sh [build-dir] [logins]
#
# Needs the services of scripts/services.sh (TESSALO_VAR, default ./var) and
# a built build/tests/bench_login and build/bin/NUVPlayer. Binds port 9984:
# run it in a network namespace of your own (outside one it waits for the
# lock the tests take). The XMPP accounts the run makes are removed at the end.
set -e
. "$(dirname "$0")/quick.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${TESSALO_BUILD:-$root/build}}" && pwd)
for f in tests/bench_login bin/NUVPlayer; do
  [ -x "$build/$f" ] || { echo "no $build/$f: build the bench_login and NUVPlayer targets first" >&2; exit 1; }
done
export TESSALO_VAR=${TESSALO_VAR:-$root/var}
export TESSALO_SOURCE_DIR="$root" TESSALO_BIN_DIR="$build/bin"
. "$root/bench/ports.sh"
bench_hold_port 9984
users=$(mktemp /tmp/tessalo-bench-XXXXXX)
E=$TESSALO_VAR/services/ejabberd
cleanup() {
  # Each ejabberdctl call starts a node of its own: four at a time.
  xargs -P 4 -I{} ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" \
    unregister {} 127.0.0.1 <"$users" >/dev/null 2>&1 || true
  rm -f "$users"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$build/tests/bench_login" "${2:-$(bench_pick 20 3)}" "$users"
