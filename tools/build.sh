#!/usr/bin/env bash
# Configures and builds everything (plug-in, tests, benchmarks, tools) into build/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" --parallel "${OSTREL_JOBS:-$(nproc)}"
