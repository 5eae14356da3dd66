#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the render tool (not the tests) and
# renders a demo through the built plug-in:
# twelve seconds of a chord that spins down to a standstill from second 1, then comes back
# when "Spin Down" goes off at second 11.5. Pass other ostrel-render options to change it
# (for example: ./demo.sh --mode spinup).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/install-deps.sh"
"$here/tools/build.sh" OstrelSpindown_VST3 ostrel-render

out="$here/out/spindown-demo.wav"
mkdir -p "$here/out"
"$here/build/tools/ostrel-render" -o "$out" --signal chord --seconds 12 --on 1.0 --off 11.5 --quiet "$@"
echo "Demo written to $out"
