#!/usr/bin/env bash
# Installs, builds, starts the servers the tests use, runs every test, and
# stops the servers it started (also when something fails). The exit status is
# the tests'.
#
#   scripts/test.sh [--sanitize] [ctest options...]
#
# --sanitize builds everything with AddressSanitizer and UBSan into
# build-sanitize/ (-DTESSALO_SANITIZE=ON) and runs the suite with it; a leak,
# a memory error or undefined behaviour fails the test that meets it. Leaks
# inside the system's own libraries are listed in tests/sanitize/lsan.supp.
#
# TESSALO_CTEST_LOCK: the lock file two runs on one machine take turns on
# (default /tmp/tessalo-ctest.lock); TESSALO_TEST_JOBS: CTest's processors
# (default twice this machine's, at least 4).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export TESSALO_VAR=${TESSALO_VAR:-$ROOT/var}
if [[ ${1:-} == --sanitize ]]; then
  shift
  BUILD=${TESSALO_BUILD:-$ROOT/build-sanitize}
  export TESSALO_BUILD=$BUILD
  export TESSALO_CMAKE_OPTIONS="-DTESSALO_SANITIZE=ON ${TESSALO_CMAKE_OPTIONS:-}"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/sanitize/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi

"$ROOT/scripts/setup.sh" --packages

started=0
status=$("$ROOT/scripts/services.sh" status)
[[ $status == *"ejabberd: running"* ]] || started=1
SERVERS_PID=""
cleanup() {
  [[ -z $SERVERS_PID ]] || wait "$SERVERS_PID" 2>/dev/null || true
  if ((started)); then "$ROOT/scripts/services.sh" down || true; fi
}
trap cleanup EXIT
# The servers need no build: they come up while it runs (on a busy machine
# each takes a minute or more). The two-unit pairing test needs the XMPP
# server of a second unit; the tests in namespaces of their own copy the
# servers' folder that own_netns.sh --prepare makes.
mkdir -p "$BUILD"
SERVERS_LOG=$BUILD/servers-up.log
{ "$ROOT/scripts/services.sh" up --second-host \
    && TESSALO_BIN_DIR=$BUILD/bin bash "$ROOT/tests/support/own_netns.sh" --prepare; } >"$SERVERS_LOG" 2>&1 &
SERVERS_PID=$!
"$ROOT/scripts/setup.sh"
rc=0
wait "$SERVERS_PID" || rc=$?
SERVERS_PID=""
cat "$SERVERS_LOG"
((rc == 0)) || { echo "test: the servers did not come up (above)" >&2; exit "$rc"; }

# Tests that bind or dial the programs' fixed ports run each in a network
# namespace of its own with servers of its own (tests/support/own_netns.sh);
# the rest use the servers started above. The file lock keeps two test runs
# of this namespace from meeting on those servers' ports.
LOCK=${TESSALO_CTEST_LOCK:-/tmp/tessalo-ctest.lock}
# A test asks CTest for the processors it keeps busy (PROCESSORS): the jobs
# are twice this machine's processors, at least 4 (most of a test's time is
# waiting on its servers and programs: on 8 cores 16 jobs took the suite
# from 840 s to 383 s, at a load of about 16; 24 jobs took as long as 16,
# 874 s against 853 s on an idle machine, whose load then stood at 20).
JOBS=${TESSALO_TEST_JOBS:-$(( 2 * $(nproc) > 4 ? 2 * $(nproc) : 4 ))}
cd "$BUILD"
# CTest starts the longest tests first once it has timed them; a new build
# folder starts from the times of tests/ctest-costs.txt (name, runs,
# seconds), so that the longest do not start last and hold the run's end.
if [[ ! -f Testing/Temporary/CTestCostData.txt ]]; then
  mkdir -p Testing/Temporary
  cp "$ROOT/tests/ctest-costs.txt" Testing/Temporary/CTestCostData.txt
fi
set +e
# Every test runs once: a failure fails the run.
flock "$LOCK" ctest --output-on-failure -j"$JOBS" "$@"
status=$?
set -e
exit $status
