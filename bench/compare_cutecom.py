"""Vezora beside CuteCom on the same paced stream: CPU per reading, A B A.

A scale at 115200 baud sending "ST,GS,+  1.234kg" with CR LF, one reading at a time, 576 a
second, for 12 seconds, into each program's window on a real X server with a window manager,
under tr_TR.UTF-8. CPU is the program's own user and system time over the stream (from
/proc), read once the program has taken every byte. CuteCom runs with time stamps on, its
port opened from a pre-written session by its "Open" button. Neither runs with accessibility
on while measured (desktops turn it on only for a screen reader): each program is first started
once with it, to find where its open button sits in its window, and the measured runs click
there.

Run inside an X session (bench/compare_cutecom.sh sets one up):
    python3 compare_cutecom.py VEZORA_EXECUTABLE [SECONDS]
"""

import fcntl
import os
import pty
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyatspi
from gi.repository import Atspi

# Calls to a program that stopped answering give up after two seconds, not the default 25.
Atspi.set_timeout(2000, 15000)

READING = b"ST,GS,+  1.234kg\r\n"
RATE = 576
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 12.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def wait_for(condition, what, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = condition()
        except Exception:
            value = None
        if value:
            return value
        time.sleep(0.05)
    sys.exit(f"timed out waiting for {what}")


def button(application_name, names):
    """A showing button of the application (CuteCom's is "CuteCom5") with one of the names."""
    for app in pyatspi.Registry.getDesktop(0):
        # A program that is just ending can leave a registration that no longer answers.
        try:
            if app is None or not app.name.startswith(application_name):
                continue
        except Exception:
            continue
        stack = [app]
        while stack:
            node = stack.pop()
            if node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                                  pyatspi.ROLE_CHECK_BOX) and \
                    node.name in names and node.getState().contains(pyatspi.STATE_SHOWING):
                return node
            stack.extend(child for child in node if child is not None)
    return None


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


class Line:
    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.path = os.ttyname(self.slave)

    def waiting(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]

    def stream(self):
        """Paced like a scale: reading n leaves at n/RATE seconds."""
        count = int(SECONDS * RATE)
        start = time.monotonic()
        for n in range(count):
            delay = start + n / RATE - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            os.write(self.master, READING)
        return count

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def window_of(pid):
    """The program's top-level X window and its position on the screen."""
    found = wait_for(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
        capture_output=True, text=True).stdout.split(), "the program's window")
    info = subprocess.run(["xwininfo", "-id", found[0]], capture_output=True, text=True).stdout
    return (int(info.split("Absolute upper-left X:")[1].split()[0]),
            int(info.split("Absolute upper-left Y:")[1].split()[0]))


def start(command, env, accessible):
    env = dict(env, LC_ALL="tr_TR.UTF-8")
    if accessible:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    else:
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        env["NO_AT_BRIDGE"] = "1"
        env["QT_ACCESSIBILITY"] = "0"
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def open_button_offset(command, env, application, names):
    """Where the open button sits in the program's window, found through accessibility."""
    program = start(command, env, accessible=True)
    # The accessibility bus can take a while to list a program that has just started.
    node = wait_for(lambda: button(application, names), f"{application}'s open button", 60)
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = window_of(program.pid)
    program.terminate()
    program.wait(timeout=10)
    return box.x + box.width // 2 - x, box.y + box.height // 2 - y


def holds(pid, path):
    return any(os.readlink(f"/proc/{pid}/fd/{fd}") == path for fd in os.listdir(f"/proc/{pid}/fd"))


def measure(name, command, env, offset, line):
    program = start(command, env, accessible=False)
    x, y = window_of(program.pid)
    time.sleep(0.5)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + offset[0]), str(y + offset[1]),
                    "click", "1"], check=True)
    wait_for(lambda: holds(program.pid, line.path), f"{name} to open the port")
    time.sleep(1.0)  # start-up work is not the stream's
    before = cpu_seconds(program.pid)
    count = line.stream()
    wait_for(lambda: line.waiting() == 0, f"{name} to take every byte")
    time.sleep(0.5)
    used = cpu_seconds(program.pid) - before
    program.terminate()
    program.wait(timeout=10)
    return count, used


class Vezora:
    name = "Vezora"

    def __init__(self, exe):
        self.exe = exe
        line = Line()
        self.offset = open_button_offset(self.command(line), os.environ, "Vezora",
                                         {"Port Aç/Kapat"})
        line.close()

    def command(self, line):
        return [self.exe, "--port", line.path, "--baud", "115200"]

    def run(self):
        line = Line()
        result = measure(self.name, self.command(line), os.environ, self.offset, line)
        line.close()
        return result


class CuteCom:
    name = "CuteCom"

    def __init__(self):
        line = Line()
        self.offset = open_button_offset(["cutecom"], self.env(line), "CuteCom", {"Open"})
        line.close()

    @staticmethod
    def env(line):
        home = tempfile.mkdtemp()
        os.makedirs(f"{home}/.config/CuteCom")
        with open(f"{home}/.config/CuteCom/CuteCom5.conf", "w") as f:
            f.write("[sessions]\n1\\BaudRate=115200\n1\\DataBits=8\n"
                    f"1\\Device={line.path}\n1\\FlowControl=0\n1\\OpenMode=3\n1\\Parity=0\n"
                    "1\\StopBits=1\n1\\name=Default\n1\\showCtrlCharacters=false\n"
                    "1\\showTimestamp=true\nsize=1\n")
        return dict(os.environ, HOME=home)

    def run(self):
        line = Line()
        result = measure(self.name, ["cutecom"], self.env(line), self.offset, line)
        line.close()
        return result


def main():
    vezora = Vezora(sys.argv[1])
    cutecom = CuteCom()
    runs = [vezora, cutecom, vezora]
    print(f"{RATE} readings/s for {SECONDS:g} s, {READING!r}")
    print(f"{'run':<4} {'program':<8} {'readings':>9} {'CPU s':>7} {'us/reading':>11}")
    cpu = {}
    for label, program in zip("ABA", runs):
        count, used = program.run()
        cpu.setdefault(program.name, []).append(used / count)
        print(f"{label:<4} {program.name:<8} {count:>9} {used:>7.2f} {used / count * 1e6:>11.1f}",
              flush=True)
    mean = sum(cpu["Vezora"]) / len(cpu["Vezora"])
    print(f"Vezora/CuteCom CPU: {mean / cpu['CuteCom'][0]:.2f}")


if __name__ == "__main__":
    main()
