#!/usr/bin/python3
# Runs the check under Wine (its arguments after --) and reads its JSON as a Turkish Windows
# prints it, in code page 1254: whole, with bytes and readings, and the exit status the
# verdict's.
import json
import subprocess
import sys

run = subprocess.run(sys.argv[sys.argv.index("--") + 1:], stdout=subprocess.PIPE)
report = json.loads(run.stdout.decode("cp1254"))
expected = {"compatible": 0, "not-compatible": 1, "partly": 3, "undecided": 4}
assert "error" not in report, report.get("error")
assert report["bytes"] > 0 and report["readingCount"] > 1, report
assert report["steadyCount"] >= 6, report
assert run.returncode == expected[report["verdict"]], (run.returncode, report["verdict"])
print("COM1 under Wine:", report["verdict"], report["bytes"], "bytes,", report["chunks"],
      "chunks,", report["readingCount"], "readings")
