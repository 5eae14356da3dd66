#!/usr/bin/env bash
# Configures and builds into build/: everything (plug-in, tests, benchmarks, tools), or only
# the targets named as arguments (for example: tools/build.sh OstrelSpindown_VST3 ostrel-render).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" --parallel "${OSTREL_JOBS:-$(nproc)}" ${1:+--target "$@"}
