#!/bin/sh
# Starts the Standalone app on the X display, waits for its window, takes a screenshot of the real
# window with xwd, checks that it shows the editor, then asks the app to quit as a window manager's
# close button does and expects it to exit cleanly within a few seconds.
#     standalone-window.sh <Standalone app> <vortell_window_check> <output folder>
# Run under a window manager (with-window-manager.sh): JUCE's X11 windows need one.
set -u
app="$1"
checker="$2"
out="$3"
mkdir -p "$out"
rm -f "$out"/*.xwd "$out"/*.png "$out"/app.log

"$app" >"$out/app.log" 2>&1 &
app_pid=$!
fail() {
    echo "standalone window: $1" >&2
    kill "$app_pid" 2>/dev/null
    cat "$out/app.log" >&2
    exit 1
}

window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app_pid" --name "VORTELL" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window appeared within 60 s"
# The first paints and the interface's first ticks take a moment, longer on a loaded machine:
# a few captures, a second or two apart, until one shows the editor.
shown=no
for attempt in 1 2 3 4 5; do
    sleep 2
    # The app may replace its window while it starts: take the one showing now.
    current=$(xdotool search --onlyvisible --pid "$app_pid" --name "VORTELL" 2>/dev/null | head -n 1)
    [ -n "$current" ] && window="$current"
    if ! xwd -id "$window" -silent >"$out/window.xwd" 2>"$out/xwd.log"; then
        echo "capture $attempt: xwd failed: $(cat "$out/xwd.log")"
        continue
    fi
    if "$checker" "$out/window.xwd" "$out"; then
        shown=yes
        break
    fi
    echo "capture $attempt: not the editor yet ($(wc -c <"$out/window.xwd") bytes)"
done
[ "$shown" = yes ] || fail "no screenshot showed the editor"

wmctrl -i -c "$window" || fail "the window manager could not ask the window to close"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "the app was still running 20 s after it was asked to quit"
fi
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || fail "the app exited with status $status"
echo "standalone window: shown, matches the editor, quit cleanly"
