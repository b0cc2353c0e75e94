#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang into build-fuzz/
# and runs each for the given seconds (20 by default), starting from its
# seed corpus in tests/fuzz/corpus/<harness>. Inputs that crash, hang or
# break an invariant are kept in fuzz-crashes/<harness>/ of the checkout;
# the exit status is 1 when any harness found one.
#   scripts/fuzz.sh [seconds] [harness...]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_FUZZ_BUILD:-$ROOT/build-fuzz}
CRASHES=$ROOT/fuzz-crashes
SECONDS_EACH=${1:-20}
shift || true

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing (scripts/setup.sh installs it)" >&2
  exit 2
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTESSALO_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j"${TESSALO_JOBS:-$(nproc)}" --target tessalo_fuzzers >/dev/null

harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  mapfile -t harnesses < <(cd "$BUILD/fuzz" && ls fuzz_* | sort)
fi

run_one() {
  local h=$1 corpus=$BUILD/corpus/$1 log=$BUILD/$1.log
  mkdir -p "$corpus" "$CRASHES/$h"
  # The seeds first, then what earlier runs found worth keeping.
  if [[ -d $ROOT/tests/fuzz/corpus/$h ]]; then cp -n "$ROOT/tests/fuzz/corpus/$h"/* "$corpus"/ 2>/dev/null || true; fi
  local status=0
  if "$BUILD/fuzz/$h" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$CRASHES/$h/" "$corpus" >"$log" 2>&1; then
    echo "fuzz: $h: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, nothing found"
  else
    status=1
    echo "fuzz: $h FOUND A FAULT; input kept in $CRASHES/$h/, log in $log" >&2
    grep -E 'ERROR|invariant broken|SUMMARY' "$log" | head -5 >&2 || true
  fi
  rmdir "$CRASHES/$h" 2>/dev/null || true
  return $status
}

# The harnesses are independent single-threaded processes: run one per core
# at once, so the whole run takes a few rounds of the given seconds rather
# than one per harness (eleven harnesses on two cores: six rounds, not eleven).
parallel=${TESSALO_FUZZ_JOBS:-$(nproc)}
for h in "${harnesses[@]}"; do
  while (( $(jobs -rp | wc -l) >= parallel )); do wait -n || true; done
  rm -f "$BUILD/$h.failed"
  { run_one "$h" || touch "$BUILD/$h.failed"; } &
done
wait
failed=0
for h in "${harnesses[@]}"; do
  [[ -e $BUILD/$h.failed ]] && failed=1
done
exit $failed
