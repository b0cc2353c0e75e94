# Sourced by the whiteboard benches (sh and bash): every step runs with a
# bound and says, when it does not end, what it was waiting for.
#
# wb_step NAME SECONDS WAITING-FOR COMMAND...: runs COMMAND; one that has not
#   ended after SECONDS is stopped (killed 10 s later) and reported with
#   WAITING-FOR; one that fails is reported with its exit status. Either marks
#   the run as failed (WB_FAILED=1) and the next steps still run.
# wb_start_xvfb WORK SIZE: an Xvfb of its own (no reset between clients),
#   DISPLAY exported once a client's connection is answered; exits the
#   script when either does not come within 30 s, saying which it waited for.
# wb_end: exits 1 when a step failed, else 0.
WB_FAILED=0
WB_XVFB=

wb_step() {
    wb_name=$1
    wb_bound=$2
    wb_what=$3
    shift 3
    echo "-- $wb_name (at most $wb_bound s)"
    wb_rc=0
    timeout -k 10 "$wb_bound" "$@" || wb_rc=$?
    case $wb_rc in
    0) ;;
    124 | 137)
        echo "FAILED: $wb_name did not end within $wb_bound s; it was waiting for $wb_what" >&2
        WB_FAILED=1
        ;;
    *)
        echo "FAILED: $wb_name ended with exit status $wb_rc" >&2
        WB_FAILED=1
        ;;
    esac
    return 0
}

wb_start_xvfb() {
    wb_work=$1
    : >"$wb_work/display"
    # -noreset: the X server does not reset when a bench program leaves, so
    # the next one never connects while it resets.
    Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset 3>"$wb_work/display" 2>"$wb_work/xvfb.log" &
    WB_XVFB=$!
    wb_waited=0
    until grep -q '^[0-9][0-9]*$' "$wb_work/display" 2>/dev/null; do
        if [ "$wb_waited" -ge 300 ] || ! kill -0 "$WB_XVFB" 2>/dev/null; then
            echo "FAILED: Xvfb named no display within 30 s (waiting for its display number): $(cat "$wb_work/xvfb.log")" >&2
            exit 1
        fi
        sleep 0.1
        wb_waited=$((wb_waited + 1))
    done
    DISPLAY=:$(cat "$wb_work/display")
    export DISPLAY
    wb_until=$(($(date +%s) + 30))
    until timeout 5 xdpyinfo >/dev/null 2>&1; do
        if [ "$(date +%s)" -ge "$wb_until" ]; then
            echo "FAILED: the X server $DISPLAY did not answer a client within 30 s (waiting for its connection setup)" >&2
            exit 1
        fi
        sleep 0.2
    done
}

wb_end() {
    [ "$WB_FAILED" -eq 0 ] || exit 1
    exit 0
}
