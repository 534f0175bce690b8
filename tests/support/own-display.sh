#!/usr/bin/env bash
# Runs a test program on an X server of its own: test programs that run side by side never take
# each other's keyboard focus, which would close their popup menus. A server that does not answer
# a client (seen when many start and stop at once) is replaced by a new one before the test runs.
set -u
numberFile=$(mktemp)
server=
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$numberFile"' EXIT

startServer() {
    : >"$numberFile"
    # -noreset: a server resets when its last client goes (the check below is one), and a client
    # that connects during the reset can wait for an answer forever.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$numberFile" 2>/dev/null &
    server=$!
    for _ in $(seq 200); do
        [ -s "$numberFile" ] && return 0
        kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
        sleep 0.05
    done
    echo "Xvfb did not start in time" >&2
    return 1
}

answers() {
    ! command -v xdpyinfo >/dev/null || timeout 20 xdpyinfo -display "$1" >/dev/null 2>&1
}

for attempt in 1 2 3; do
    if startServer && answers ":$(head -n1 "$numberFile")"; then
        break
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    [ "$attempt" -lt 3 ] || { echo "no X server answered" >&2; exit 1; }
done

DISPLAY=":$(head -n1 "$numberFile")" "$@"
