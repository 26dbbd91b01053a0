#!/usr/bin/python3
# Runs the check under Wine (its arguments after --) and presses Ctrl+C once a reading is
# listed: Wine turns SIGINT into the console's Ctrl+C event, as cmd.exe gives it. What was
# heard is still reported, and the status says the check was interrupted.
import signal
import subprocess
import sys

check = subprocess.Popen(sys.argv[sys.argv.index("--") + 1:], stdout=subprocess.PIPE)
heard = b""
for line in check.stdout:
    heard += line
    if b"->" in line:
        break
else:
    sys.exit(f"no reading was listed before the check ended:\n{heard.decode('cp1254')}")
check.send_signal(signal.SIGINT)
report = (heard + check.stdout.read()).decode("cp1254")
status = check.wait(timeout=30)
assert "Sonuç: " in report and "Tanı:" in report, report
assert status == 128 + signal.SIGINT, (status, report)
print("Ctrl+C under Wine: reported, status", status)
