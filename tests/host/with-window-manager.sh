#!/bin/sh
# Runs a command with a window manager on the X display, when there is a display: JUCE 7's X11
# windows set properties with atoms that only a window manager creates. Stops only the manager
# it started.
wm_pid=""
if [ -n "${DISPLAY:-}" ] && command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi
"$@"
status=$?
if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
fi
exit $status
