#!/usr/bin/env bash
# Runs a command on a real X server of its own, with a window manager, a session bus and the
# accessibility bus: the desktop an operator has, for the end-to-end suite and the benchmarks.
# Usage: [VEZORA_SCREEN=WxHxDEPTH] x_session.sh COMMAND [ARGUMENT...]
set -euo pipefail

for tool in Xvfb openbox xdotool xclip wmctrl dbus-launch /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        echo "e2e: $tool is missing: no X session can be set up (./scripts/test installs it)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and tells it on the descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${VEZORA_SCREEN:-1280x1024x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "e2e: the X server did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# The display number can be told before the server takes connections; a window manager
# started then gives up at once ("Failed to open the display"), and the session would run
# without one: no close button, no focus.
for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done

eval "$(dbus-launch --sh-syntax)"
export DBUS_SESSION_BUS_ADDRESS
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2 3; do
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        wm_up && break
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    wm_up && break
done
pids+=($wm)
if ! wm_up; then
    echo "e2e: the window manager did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
# The launcher takes its name on the session bus a moment after it starts; a program that
# asks before then runs without accessibility, and the suites that listen to it hear nothing.
a11y_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1
}
for _ in $(seq 300); do
    a11y_up && break
    sleep 0.1
done
if ! a11y_up; then
    echo "e2e: the accessibility bus did not start:" >&2
    cat "$work/at-spi.log" >&2
    exit 1
fi

unset QT_QPA_PLATFORM
status=0
"$@" || status=$?
# A window manager that went away takes the close button with it: say so, with its words.
if ! kill -0 "$wm" 2>/dev/null; then
    wm_status=0
    wait "$wm" || wm_status=$?
    echo "e2e: the window manager exited during the session (status $wm_status):" >&2
    cat "$work/openbox.log" >&2
fi
exit "$status"
