#!/usr/bin/env bash
# Sets up, builds and starts the Standalone "Vorlan Viroduv".
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh
exec "build/VorlanViroduv_artefacts/Release/Standalone/Vorlan Viroduv" "$@"
