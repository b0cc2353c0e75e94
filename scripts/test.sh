#!/usr/bin/env bash
# Installs, builds, starts the servers the tests use, runs every test, and
# stops the servers it started (also when something fails). The exit status is
# the tests'.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export TESSALO_VAR=${TESSALO_VAR:-$ROOT/var}

"$ROOT/scripts/setup.sh"

started=0
status=$("$ROOT/scripts/services.sh" status)
[[ $status == *"ejabberd: running"* ]] || started=1
cleanup() { if ((started)); then "$ROOT/scripts/services.sh" down || true; fi; }
trap cleanup EXIT
"$ROOT/scripts/services.sh" up

# Tests that bind the programs' fixed ports lock them inside CTest; the file
# lock keeps two test runs on one machine from meeting on those ports.
cd "$BUILD"
set +e
# A test that fails is run once more: a second failure fails the run, a
# pass on the second try still shows the first failure in the output.
flock /tmp/tessalo-ctest.lock ctest --output-on-failure --repeat until-pass:2 -j"${TESSALO_TEST_JOBS:-4}" "$@"
status=$?
set -e
exit $status
