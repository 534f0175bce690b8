#!/usr/bin/env bash
# Sets up, builds and runs every test: the sanitizer runs first, then the whole suite, whose tests
# that need a window get a virtual display, then the plug-in validator on the built bundles.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh
tools/sanitizer-tests.sh
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
tools/pluginval.sh
