#!/usr/bin/env bash
# Runs a command under Wine with drive F: on a small file system that is full, an old list on
# it: the save's full-disk path as Windows meets it (ERROR_DISK_FULL). Mounting needs root.
# Usage: with_full_drive.sh COMMAND [ARGUMENT...]   (WINEPREFIX names the prefix)
set -euo pipefail
work=$(mktemp -d)
mount -t tmpfs -o size=256k vezora-full "$work"
drive=$WINEPREFIX/dosdevices/f:
cleanup() {
    rm -f "$drive"
    umount "$work"
    rmdir "$work"
}
trap cleanup EXIT
printf 'the old list\r\n' >"$work/liste.txt"
dd if=/dev/zero of="$work/filler" bs=4k 2>/dev/null || true
ln -sfn "$work" "$drive"
VEZORA_FULL_DRIVE='F:\' "$@"
