#!/bin/sh
# Runs a GUI test under its own headless X server and stops the server when the test ends.
#   run-with-xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] [--window-manager] command [args...]
# The screen is 1920x1080 at 24 bits, like a common desktop, unless --screen gives another
# (a test of a screen too small for the editor). --window-manager also runs a window manager
# (openbox) on the server, as on a desktop: it frames, places and focuses top-level
# windows, and destroys a window's frame when the window is hidden; the command starts once
# it manages the screen. Xvfb picks a free display
# number itself (-displayfd) and reports it once it accepts connections, so GUI tests can
# run in parallel without the display-number race of xvfb-run -a and without a fixed sleep.
# Only holders of a fresh cookie may connect (a private XAUTHORITY), and the server does
# not listen on TCP. The command's exit status is this script's.
set -eu

command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not found (Debian: xvfb xauth)" >&2; exit 1; }

screen=1920x1080x24
window_manager=
while :; do
    case "${1:-}" in
        --screen) screen=$2; shift 2 ;;
        --window-manager) window_manager=openbox; shift ;;
        *) break ;;
    esac
done
[ -z "$window_manager" ] || command -v openbox >/dev/null 2>&1 \
    || { echo "openbox not found (Debian: openbox)" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-xvfb.XXXXXX")
server=
manager=
cleanup() {
    [ -z "$manager" ] || kill "$manager" 2>/dev/null || true
    [ -z "$manager" ] || wait "$manager" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    [ -z "$server" ] || wait "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server loads every cookie in its -auth file whatever display it names; the client's
# entry is added under the real display number once that is known.
cookie=$(mcookie)
export XAUTHORITY="$scratch/Xauthority"
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" \
     3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
server=$!

number=
read -r number <"$scratch/display" || true
if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
export DISPLAY=":$number"

if [ -n "$window_manager" ]; then
    # Openbox runs its --startup command once it manages the screen (its root window
    # properties are set): that command says so through a pipe, as Xvfb does above.
    # Openbox itself holds the pipe open too, so the read ends if it fails to start.
    mkfifo "$scratch/managing"
    openbox --sm-disable --startup "sh -c 'echo up >\"$scratch/managing\"'" \
            4>"$scratch/managing" >"$scratch/openbox.log" 2>&1 &
    manager=$!
    up=
    read -r up <"$scratch/managing" || true
    if [ "$up" != up ]; then
        echo "openbox did not start:" >&2
        cat "$scratch/openbox.log" >&2
        exit 1
    fi
fi

status=0
"$@" || status=$?
exit "$status"
