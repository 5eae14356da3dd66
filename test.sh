#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs the whole test suite in each: build/
# (the plug-in as shipped) and build-asan/ (AddressSanitizer and UndefinedBehaviorSanitizer
# on everything, JUCE included). A failing test in the first tree does not hide the second
# tree's findings: both run, and the script fails if either did.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/install-deps.sh"

status=0
for tree in build build-asan; do
    sanitize=OFF
    [ "$tree" = build-asan ] && sanitize=ON
    OSTREL_SANITIZE=$sanitize "$here/tools/build.sh"
    # Everything but the GUI tests in parallel; then the GUI tests, which drive real windows
    # with X input (each under its own X server), two at a time. They wait for what they
    # need, never for a fixed time, so they pass the first time: nothing retries them.
    (cd "$here/$tree" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -LE gui) || status=1
    (cd "$here/$tree" && ctest --output-on-failure --parallel 2 --timeout 900 -L gui) || status=1
done
exit "$status"
