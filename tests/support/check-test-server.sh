#!/bin/sh
# Run by run-with-xvfb.sh (test Gui.TestServerIsUp): the server it started answers at the
# screen size GUI tests lay out for, and refuses a client without the cookie.
set -eu
size=$(xdotool getdisplaygeometry)
[ "$size" = "1920 1080" ] || { echo "screen is $size, expected 1920 1080" >&2; exit 1; }
if XAUTHORITY=/dev/null xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "the test server let in a client without the cookie" >&2
    exit 1
fi
