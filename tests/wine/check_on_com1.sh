#!/usr/bin/env bash
# The check under Wine on COM1, which the prefix maps to the pseudo-terminal of a simulated
# indicator: the port opens as \\.\COM1, the overlapped wait hears the scale, every reading is
# judged, the JSON is whole and the exit status is the verdict's. The modem-line shim stands
# in for what a pseudo-terminal lacks (see pty_modem.c).
# Usage: check_on_com1.sh VEZORA_EXE VEZORA_SCALE PTY_MODEM_SO
set -euo pipefail
vezora=$1 scale=$2 modem=$3
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
cleanup() {
    [ -n "${simulator:-}" ] && kill "$simulator" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$scale" --format mt-sics --rate 20 --link "$work/scale" >"$work/scale.out" 2>&1 &
simulator=$!
for _ in $(seq 100); do [ -e "$work/scale" ] && break; sleep 0.05; done
[ -e "$work/scale" ] || { echo "the simulator did not start:" >&2; cat "$work/scale.out" >&2; exit 1; }

# Wine reads its port map when its server starts.
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$work/scale" /f >/dev/null 2>&1
/usr/lib/wine/wineserver -k || true
/usr/lib/wine/wineserver -w || true

status=0
LD_PRELOAD=$modem "$wine" "$vezora" --check COM1 --readings 6 --seconds 60 --json \
    >"$work/report.json" 2>"$work/err.txt" || status=$?
python3 - "$work/report.json" "$status" <<'PY'
import json, sys
# What a Turkish Windows prints: code page 1254.
report = json.loads(open(sys.argv[1], "rb").read().decode("cp1254"))
status = int(sys.argv[2])
expected = {"compatible": 0, "not-compatible": 1, "partly": 3, "undecided": 4}
assert "error" not in report, report.get("error")
assert report["bytes"] > 0 and report["readingCount"] > 1, report
assert report["steadyCount"] >= 6, report
assert status == expected[report["verdict"]], (status, report["verdict"])
print("COM1 under Wine:", report["verdict"], report["bytes"], "bytes,", report["chunks"],
      "chunks,", report["readingCount"], "readings")
PY
