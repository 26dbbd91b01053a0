#!/usr/bin/env bash
# Runs a command under Wine with a simulated indicator on COM1: the prefix maps COM1 to the
# simulator's pseudo-terminal, and the modem-line shim stands in for what a pseudo-terminal
# lacks (see pty_modem.c). The command's status is the test's.
# Usage: with_scale_on_com1.sh VEZORA_SCALE PTY_MODEM_SO 'SCALE ARGUMENTS' COMMAND [ARGUMENT...]
# With no scale arguments no simulator starts: COM1 leads to the path in VEZORA_COM1_LINK,
# where the command starts the simulators it needs.
set -euo pipefail
scale=$1 modem=$2 arguments=$3
shift 3
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
cleanup() {
    [ -n "${simulator:-}" ] && kill "$simulator" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "$arguments" ]; then
    # shellcheck disable=SC2086 # the simulator's arguments, as given
    "$scale" $arguments --link "$work/scale" >"$work/scale.out" 2>&1 &
    simulator=$!
    for _ in $(seq 100); do [ -e "$work/scale" ] && break; sleep 0.05; done
    [ -e "$work/scale" ] || { echo "the simulator did not start:" >&2; cat "$work/scale.out" >&2; exit 1; }
fi
export VEZORA_COM1_LINK=$work/scale

# Wine reads its port map when its server starts.
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$work/scale" /f >/dev/null 2>&1
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w >/dev/null 2>&1 || true

LD_PRELOAD=$modem "$@"
