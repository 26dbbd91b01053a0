#!/usr/bin/env bash
# Runs a Windows program under Wine on the X display this runs on (x_session.sh gives one). Wine
# binds a session's desktop to the display its first program found: a session begun off screen
# (the suites before, wineboot) makes no top-level window, so a session of its own begins here
# and ends with the program.
# Usage: on_display.sh PROGRAM.exe [ARGUMENT...]
set -uo pipefail
/usr/lib/wine/wineserver -k >/dev/null 2>&1
/usr/lib/wine/wineserver -w >/dev/null 2>&1
/usr/lib/wine/wine64 "$@"
status=$?
/usr/lib/wine/wineserver -k >/dev/null 2>&1
/usr/lib/wine/wineserver -w >/dev/null 2>&1
exit $status
