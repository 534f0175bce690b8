#!/usr/bin/env bash
# StandaloneStopsInOrder.sh <Standalone app> <scratch folder> <signal>
# Starts the Standalone with a home of its own, waits until its start-up has written the settings
# file and sends the signal. An orderly shut-down writes the bank file, which nothing else writes.
set -euo pipefail
app=$1 scratch=$2 signal=$3
prefs="$scratch/home/.config/VorlanPrefs"
rm -rf "$scratch"
mkdir -p "$scratch/home"

HOME="$scratch/home" "$app" > "$scratch/log" 2>&1 &
pid=$!

# Up to a minute each way: a loaded machine may take long to start or stop the app.
for _ in $(seq 600); do
    [ -f "$prefs/rudiruzove.dat" ] && break
    sleep 0.1
done
sleep 1   # the window and the message loop are up

kill -s "$signal" "$pid"
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

if kill -0 "$pid" 2>/dev/null; then
    kill -s KILL "$pid"
    echo "still running a minute after SIG$signal"
    exit 1
fi

if [ ! -f "$prefs/dataevl.evl" ]; then
    echo "SIG$signal ended the app without its shut-down (no bank file)"
    cat "$scratch/log"
    exit 1
fi
rm -rf "$scratch"
