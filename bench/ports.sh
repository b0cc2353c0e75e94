# Sourced by the bench scripts that run a program on one of the unit's fixed
# ports (sh and bash).
#
# bench_hold_port PORT: inside a network namespace of its own (ip netns exec
# NAME ...) the port is the run's alone and nothing is locked; in the
# machine's own namespace the run takes the lock the tests take, so it never
# meets a test on the port (and waits for a test run to end). Either way a
# port that is already taken stops the run with a message.
bench_hold_port() {
    if [ -z "$(ip netns identify $$ 2>/dev/null)" ]; then
        exec 9>"${TESSALO_CTEST_LOCK:-/tmp/tessalo-ctest.lock}"
        flock 9
    fi
    if ss -Hltn "sport = :$1" 2>/dev/null | grep -q .; then
        echo "port $1 is taken: stop what listens there, or run in a namespace of your own" >&2
        exit 1
    fi
}
