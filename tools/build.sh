#!/usr/bin/env bash
# Configures and builds into build/: everything (plug-in, tests, benchmarks, tools), or only
# the targets named as arguments (for example: tools/build.sh OstrelSpindown_VST3 ostrel-render).
# With OSTREL_SANITIZE=ON it builds the AddressSanitizer + UBSan tree into build-asan/
# instead (no benchmarks there).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
build="$here/build" type=Release
[ "${OSTREL_SANITIZE:-OFF}" = ON ] && build="$here/build-asan" type=RelWithDebInfo
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$type \
      -DOSTREL_SANITIZE="${OSTREL_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" --parallel "${OSTREL_JOBS:-$(nproc)}" ${1:+--target "$@"}
