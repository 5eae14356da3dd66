#!/bin/sh
# Builds the state fuzzer with clang-19 (libFuzzer + AddressSanitizer) and runs it for a
# bounded time over a copy of the seed corpus. The first build compiles the plug-in and JUCE
# for the fuzzer (a few minutes); later ones reuse them.
#   tests/fuzz/run-fuzz.sh [seconds] [build-dir]
# Defaults: 60 seconds, build-fuzz/ at the top of the repository. Exits non-zero when the
# build fails or the fuzzer finds a crash, a leak, a large allocation or a timeout; the
# failing input is left in <build-dir>/artifacts/.
set -eu

seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${2:-$root/build-fuzz}"

command -v clang++-19 >/dev/null 2>&1 || { echo "clang++-19 not found (Debian: clang-19 libclang-rt-19-dev)" >&2; exit 1; }

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
ninja -C "$build" -j"${FUZZ_JOBS:-4}" StateTreeFuzzer

# New inputs go to a scratch corpus, never into the repository's seed corpus. The plug-in
# instance keeps its settings file under a home folder of the fuzzer's own.
work="$build/corpus-work"
mkdir -p "$work" "$build/artifacts" "$build/home"
export HOME="$build/home"

# Limits: a real state is under a kilobyte, so 64 MB for one allocation and 1 GB overall
# are far above anything the readers may legitimately need (the plug-in instance included).
"$build/StateTreeFuzzer" \
    -max_total_time="$seconds" \
    -max_len=8192 \
    -timeout=10 \
    -malloc_limit_mb=64 \
    -rss_limit_mb=1024 \
    -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" \
    "$work" "$here/corpus"
