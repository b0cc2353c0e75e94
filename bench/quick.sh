# Sourced by every bench (sh and bash), with one line after its set:
#   . "$(dirname "$0")/quick.sh"
# TESSALO_BENCH_QUICK=1 is the quick mode that CI runs (bench/all.sh): a few
# samples each, enough for every step to run once and print its figures, and
# no goal checked; the figures then say only that the bench works.
#
# bench_pick FULL QUICK: prints FULL, or QUICK in the quick mode (sample
#   counts, sizes, rounds).
BENCH_QUICK=0
if [ "${TESSALO_BENCH_QUICK:-0}" = 1 ]; then BENCH_QUICK=1; fi
export TESSALO_BENCH_QUICK=$BENCH_QUICK
bench_pick() {
    if [ "$BENCH_QUICK" = 1 ]; then echo "$2"; else echo "$1"; fi
}
# (An if, not an &&: this file's status is its last command's, and a bench
# under set -e would stop on a false test.)
if [ "$BENCH_QUICK" = 1 ]; then echo "(quick mode: few samples, no goal checked)"; fi
