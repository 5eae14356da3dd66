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
    (cd "$here/$tree" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900) || status=1
done
exit "$status"
