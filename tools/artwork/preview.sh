#!/usr/bin/env bash
# Regenerates the artwork, rebuilds, and draws every picture through JUCE's own SVG parser
# into PNG previews (default folder: build/artwork-preview).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# Drawing the artwork needs the font tools; the build and the tests do not.
for p in python3-fonttools librsvg2-bin woff2; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
        || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
/usr/bin/python3 "$here/tools/artwork/make_artwork.py"
OSTREL_JOBS=${OSTREL_JOBS:-3} "$here/tools/build.sh" >/dev/null
"$here/build/tools/ostrel-artwork-preview" "${1:-$here/build/artwork-preview}"
# Every picture must still decode at its nominal size.
"$here/build/tests/ProcessorTests" --gtest_filter='EmbeddedResourcesTest.*' --gtest_brief=1
