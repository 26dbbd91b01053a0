#!/usr/bin/env bash
# The same scale, checked again and again from random start points, on a quiet machine and
# with two busy loops: how often each verdict came. A check stopped for 40 ms once in the
# middle of its listen (kill -STOP, kill -CONT) is a read that comes late.
# Usage: bench/verdict_under_load.sh BUILD [RUNS]      (BUILD: build-test or build)
set -euo pipefail
# As a Turkish desktop runs it: "," is the decimal mark the readings need.
export LC_ALL=${LC_ALL:-tr_TR.UTF-8}
build=${1:?usage: verdict_under_load.sh BUILD [RUNS]}
runs=${2:-10}
vezora=$build/app/Vezora
scale=$build/scale/vezora-scale
work=$(mktemp -d)
busy=()
scales=()
cleanup() {
    for pid in "${busy[@]}" "${scales[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# One row: the scale's arguments, then how the check is disturbed (none or stop).
measure() {
    local name=$1 disturb=$2
    shift 2
    local link=$work/$name
    "$scale" "$@" --link "$link" >/dev/null 2>&1 &
    scales+=($!)
    for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
    local statuses=() codes=()
    for _ in $(seq "$runs"); do
        # A random moment in the scale's stream.
        sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
        "$vezora" --check "$link" --seconds 2 --json >"$work/out.json" 2>/dev/null &
        local check=$!
        if [ "$disturb" = stop ]; then
            sleep 0.$((5 + RANDOM % 5))
            kill -STOP "$check"
            sleep 0.04
            kill -CONT "$check"
        fi
        local status=0
        wait "$check" || status=$?
        statuses+=("$status")
        codes+=("$(python3 -c 'import json,sys; print(",".join(f["code"] for f in json.load(open(sys.argv[1]))["diagnosis"]))' "$work/out.json")")
    done
    kill "${scales[-1]}" 2>/dev/null || true
    printf '%-28s %-6s %-5s exit: %s\n' "$name" "$disturb" "$load" "$(printf '%s\n' "${statuses[@]}" | sort | uniq -c | awk '{printf "%s×%s ", $1, $2}')"
    printf '%-41s findings: %s\n' "" "$(printf '%s\n' "${codes[@]}" | sort | uniq -c | awk '{printf "%s×[%s] ", $1, $2}')"
}

rows() {
    measure plain-byte none --format plain
    measure stx-cr-byte none --format stx-cr
    measure mt-sics-byte stop --format mt-sics
    measure st-gs-byte none --format st-gs
    measure mt-sics-usb16 none --format mt-sics --pace usb
    measure st-gs-usb16 none --format st-gs --pace usb
}

load=quiet
rows
load=busy
for _ in 1 2; do
    sh -c 'while :; do :; done' &
    busy+=($!)
done
rows
