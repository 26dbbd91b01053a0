#!/usr/bin/python3
# The check under Wine beside the check on Linux, for every format the simulator has: each row
# starts two simulators alike, one behind COM1 (VEZORA_COM1_LINK, see with_scale_on_com1.sh)
# for Vezora.com under Wine, one on a pseudo-terminal of its own for Linux's Vezora, and
# expects the same verdict and exit status from both.
# Usage: same_verdicts.py VEZORA_SCALE LINUX_VEZORA WINDOWS_VEZORA_COM
import json
import os
import subprocess
import sys
import tempfile
import time

scale, linux, windows = sys.argv[1:4]
com1 = os.environ["VEZORA_COM1_LINK"]
WINE = "/usr/lib/wine/wine64"
# Enough readings that a line which joins some frames shows it in both runs.
CHECK = ["--readings", "30", "--seconds", "2", "--json"]
PACES = ("byte", "usb")

# Wine reads a pseudo-terminal two or three bytes at a time, never one by one. Where a reading
# ends at the first chunk after the unit, or at a CR that comes alone, that grouping cuts other
# readings than a line that brings every byte alone: these formats are a different line under
# Wine at byte pace, and are compared at USB pace only.
CUT_BY_GROUPING = {"ohaus", "toledo", "print", "upper-kg", "lb", "stx-cr", "grams", "rice-lake"}


def started(link, arguments):
    simulator = subprocess.Popen([scale, *arguments, "--link", link],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 10
    while not os.path.exists(link):
        if simulator.poll() is not None or time.monotonic() > deadline:
            sys.exit(f"the simulator did not start: {simulator.stderr.read().decode()}")
        time.sleep(0.02)
    return simulator


def stopped(simulator, link):
    simulator.terminate()
    simulator.wait()
    # The link goes with the simulator; the next one puts its own there.
    while os.path.lexists(link):
        time.sleep(0.02)


def verdict(check, encoding):
    try:
        out, _ = check.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        # Whether the report came tells a check that hung in its listen from one that hung
        # on its way out.
        check.kill()
        out, _ = check.communicate()
        raise AssertionError(f"{' '.join(check.args)} did not end in 60 s; it printed "
                             f"{len(out)} bytes: {out[:200]!r}")
    report = json.loads(out.decode(encoding))
    assert "error" not in report, report["error"]
    return report["verdict"], check.returncode, report


def compare(arguments):
    with tempfile.TemporaryDirectory() as work:
        own = os.path.join(work, "scale")
        simulators = [started(com1, arguments), started(own, arguments)]
        try:
            on_wine = subprocess.Popen([WINE, windows, "--check", "COM1", *CHECK],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            on_linux = subprocess.Popen([linux, "--check", own, *CHECK], stdout=subprocess.PIPE)
            # A Turkish Windows prints in code page 1254.
            wine_verdict = verdict(on_wine, "cp1254")
            linux_verdict = verdict(on_linux, "utf-8")
        finally:
            stopped(simulators[0], com1)
            stopped(simulators[1], own)
    return wine_verdict, linux_verdict


formats = [line.split()[0] for line in subprocess.run(
    [scale, "--list"], stdout=subprocess.PIPE, check=True).stdout.decode().splitlines()
    if line.strip()]
differ = []
compared = {pace: 0 for pace in PACES}
tried = {pace: 0 for pace in PACES}
for name in formats:
    for pace in PACES:
        if pace == "byte" and name in CUT_BY_GROUPING:
            continue
        tried[pace] += 1
        (wine, wine_status, wine_report), (linux_verdict, linux_status, linux_report) = compare(
            ["--format", name, "--rate", "40", "--pace", pace])
        print(f"{name:13} {pace:5} Wine {wine} ({wine_status}), Linux {linux_verdict} "
              f"({linux_status})", flush=True)
        # The same verdict for the same line: on a busy machine Wine may read a byte-pace line
        # in long chunks, and the check then says, rightly, that this line batches.
        if wine_report["lineBatches"] != linux_report["lineBatches"]:
            print(f"{'':19} not the same line: Wine read it in chunks of "
                  f"{wine_report['bytes'] / max(1, wine_report['chunks']):.1f} bytes", flush=True)
            continue
        compared[pace] += 1
        if (wine, wine_status) != (linux_verdict, linux_status):
            differ.append(f"{name} at {pace} pace")

# A reading with letters of code page 1254 (İ, ş, ğ) reaches the JSON as those letters.
with tempfile.NamedTemporaryFile(suffix=".txt") as frames:
    frames.write("S S      1.234 kg İşğ\r\n".encode("cp1254") * 40)
    frames.flush()
    (_, _, report), _ = compare(["--file", frames.name, "--rate", "20"])
    readings = [r["reading"] for r in report["readings"]]
    assert any("İşğ" in r for r in readings), readings[:3]
    print("code page 1254 in a reading:", readings[0])

assert not differ, "Wine and Linux differ: " + ", ".join(differ)
# Most rows are the same line on both sides, or the suite has shown nothing.
for pace in PACES:
    assert compared[pace] * 2 >= tried[pace], f"{pace} pace: {compared[pace]} of {tried[pace]} compared"
