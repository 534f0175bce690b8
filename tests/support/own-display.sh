#!/usr/bin/env bash
# Runs a test program on an X server of its own: test programs that run side by side never take
# each other's keyboard focus, which would close their popup menus.
set -u
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numberFile" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$numberFile"' EXIT

for _ in $(seq 200); do
    [ -s "$numberFile" ] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[ -s "$numberFile" ] || { echo "Xvfb did not start in time" >&2; exit 1; }

DISPLAY=":$(head -n1 "$numberFile")" "$@"
