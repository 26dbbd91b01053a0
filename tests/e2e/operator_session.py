"""An operator's session with the built program, on a real X server with a window manager.

Input goes in as X events (xdotool), the screen is read back through the accessibility tree
(AT-SPI) and through the saved file; the scale is a pseudo-terminal.
Usage: operator_session.py VEZORA_EXECUTABLE LOCALE
"""

import fcntl
import locale
import os
import pty
import re
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyatspi

import atspi_session
from atspi_session import (box_message, by_name, click, dialog, expect, fail, label_by_description,
                           main_window, set_combo_text, showing, step, text_of, wait_for, xdotool)

EXE, LOCALE = sys.argv[1], sys.argv[2]
YES = "Programa Uyumludur."
NONE = "..."
NO_DATA = "GELEN VERİ YOK !"

# What a user of each locale sees; the time stamps as patterns, the clock being real.
EXPECTED = {
    "tr_TR.UTF-8": {
        "zero": "0,000",
        "fraction": ("12,345", YES),
        "whole": ("1.250,000", YES),
        "stamp": r"\d{1,2}\.\d{2}\.\d{4} \d{2}:\d{2}:\d{2}",
    },
    "en_US.UTF-8": {
        "zero": "0.000",
        "fraction": ("0.000", NONE),
        "whole": ("1,250.000", YES),
        "stamp": r"\d{1,2}/\d{1,2}/\d{2} \d{1,2}:\d{2}:\d{2} [AP]M",
    },
}[LOCALE]

# The system's own error texts, in this locale's language.
locale.setlocale(locale.LC_ALL, "")

# --- the scale --------------------------------------------------------------------------

class Scale:
    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.path = os.ttyname(self.slave)

    def waiting(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]

    def send(self, chunk):
        """One write, taken by the program as one chunk before the next is sent.

        The kernel hands a write on to the line a moment later, so an empty queue right after
        it proves nothing: the queue must stay empty for a while, as a scale pauses between
        frames.
        """
        os.write(self.master, chunk)
        quiet_since = None
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.waiting():
                quiet_since = None
            elif quiet_since is None:
                quiet_since = time.monotonic()
            elif time.monotonic() - quiet_since > 0.05:
                return
            time.sleep(0.01)
        fail(f"the program did not read {chunk!r}")


# --- the session ------------------------------------------------------------------------

def main():
    folder = tempfile.mkdtemp()
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([EXE], cwd=folder, env=env)
    try:
        run(program, folder)
    finally:
        if program.poll() is None:
            program.kill()
    print(f"{atspi_session.steps} passed, 0 failed", flush=True)


def run(program, folder):
    step("the window at start")
    window = wait_for(lambda: main_window() and showing(main_window()) and main_window(),
                      "the window")
    expect(window.name, "Vezora", "caption")
    for text in ("Gelen Veriler", "Temizlenmiş Veri", "Anlık Gelen Temiz Veri", "Vs. 1.02.19"):
        if not by_name(text, pyatspi.ROLE_LABEL):
            fail(f"no label {text!r}")
    for text in ("Port Aç/Kapat", "Listeyi Kaydet"):
        if not by_name(text, pyatspi.ROLE_PUSH_BUTTON):
            fail(f"no button {text!r}")
    for memo in ("Gelen Veriler", "Temizlenmiş Veri", "Anlık Gelen Temiz Veri"):
        expect(text_of(by_name(memo, pyatspi.ROLE_TEXT)), NO_DATA + "\n", memo)
    for combo, text in (("COM3", "COM3"), ("9600", "9600")):
        if not by_name(text, pyatspi.ROLE_COMBO_BOX):
            fail(f"no combo box showing {text!r}")
    box = by_name("Okunan Değer", pyatspi.ROLE_TEXT)
    expect(text_of(box), EXPECTED["zero"], "numeric box")
    results = {d: label_by_description(d) for d in (
        "Son gelen ham veri", "Son temizlenmiş veri", "Son anlık gelen temiz veri",
        "Programa uyumluluk sonucu")}
    for description, label in results.items():
        expect(label.name, NONE, description)
    raw, cleaned, trimmed, verdict = results.values()
    button1 = by_name("Port Aç/Kapat", pyatspi.ROLE_PUSH_BUTTON)
    button2 = by_name("Listeyi Kaydet", pyatspi.ROLE_PUSH_BUTTON)
    memo1 = by_name("Gelen Veriler", pyatspi.ROLE_TEXT)

    step("a port that does not exist")
    set_combo_text("COM3", "/nonexistent/vezora-port")
    click(button1)
    box_window, message = box_message()
    expect(message, "Specified device not found (/nonexistent/vezora-port).", "error box")
    xdotool("key", "Return")
    wait_for(lambda: not dialog(), "the error box to close")

    step("a folder given as the port")
    set_combo_text("/nonexistent/vezora-port", folder)
    click(button1)
    _, message = box_message()
    expect(message, f"Can't open specified device {folder} (Error 21, {os.strerror(21)})",
           "error box")
    xdotool("key", "Return")
    wait_for(lambda: not dialog(), "the error box to close")
    expect(text_of(memo1), NO_DATA + "\n", "Gelen Veriler after failures")

    # What a screen reader hears of the list: one insertion for each line, the reading with it.
    heard = []

    def on_insert(event):
        if event.source.name == "Gelen Veriler":
            heard.append(event.any_data)
    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")

    step("opening the scale's port")
    scale = Scale()
    set_combo_text(folder, scale.path)
    click(button1)
    wait_for(lambda: text_of(memo1).endswith("Port Açıldı.\n"), "Port Açıldı.")
    wait_for(lambda: heard == ["Port Açıldı.\n"], "Port Açıldı. told to a screen reader")

    step("a reading with a fraction")
    scale.send(b"   12.345kg\r\n")
    scale.send(b"\r")
    wait_for(lambda: raw.name != NONE, "the reading")
    expect(raw.name, "   12.345kg\r\n\r", "lblMemo1")
    expect(cleaned.name, "12,345", "lblMemo2")
    expect(trimmed.name, "12,345", "lblMemo3")
    expect(text_of(box), EXPECTED["fraction"][0], "numeric box")
    expect(verdict.name, EXPECTED["fraction"][1], "verdict")
    expect(window.name, "   12.345kg\r\n\r", "caption")
    wait_for(lambda: len(heard) == 2, "the reading told to a screen reader")
    if not re.fullmatch(re.escape("   12.345kg\n\u240d - ") + EXPECTED["stamp"] + "\n", heard[1]):
        fail(f"a screen reader heard {heard[1]!r}")

    step("a whole reading")
    scale.send(b"1250kg")
    scale.send(b"\r")
    wait_for(lambda: raw.name == "1250kg\r", "the second reading")
    expect(text_of(box), EXPECTED["whole"][0], "numeric box")
    expect(verdict.name, EXPECTED["whole"][1], "verdict")
    expect(cleaned.name, "1250", "lblMemo2")
    wait_for(lambda: len(heard) == 3, "the second reading told to a screen reader")
    if not heard[2].startswith("1250kg\u240d - "):
        fail(f"a screen reader heard {heard[2]!r}")

    step("saving the list")
    path = os.path.join(folder, "liste.txt")
    subprocess.run(["xclip", "-selection", "clipboard"], input=path.encode(), check=True)
    click(button2)
    save_dialog = wait_for(dialog, "the save dialog")
    # The toolkit's own dialog speaks the user's language.
    if (save_dialog.name == "Save As") != LOCALE.startswith("en_"):
        fail(f"the save dialog is titled {save_dialog.name!r} under {LOCALE}")
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("key", "--clearmodifiers", "ctrl+v")
    xdotool("key", "Return")
    wait_for(lambda: not dialog() and os.path.exists(path), "the saved file")
    stamp = EXPECTED["stamp"]
    pattern = ("\ufeff" + re.escape(NO_DATA + "\r\nPort Açıldı.\r\n") +
               re.escape("   12.345kg\r\n\r - ") + stamp + "\r\n" +
               re.escape("1250kg\r - ") + stamp + "\r\n")
    with open(path, "rb") as f:
        saved = f.read().decode("utf-8")
    if not re.fullmatch(pattern, saved):
        fail(f"saved file: {saved!r} does not match {pattern!r}")

    step("cancelling a save")
    before = sorted(os.listdir(folder))
    click(button2)
    wait_for(dialog, "the save dialog")
    xdotool("key", "Escape")
    wait_for(lambda: not dialog(), "the dialog to close")
    expect(sorted(os.listdir(folder)), before, "files after a cancel")

    step("closing the window")
    # As an operator does: make the window the active one, then Alt+F4, which the window
    # manager turns into a close request. A press that lands while the window manager is still
    # moving the focus back from the dialog is pressed again.
    def visible_windows():
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                              capture_output=True, text=True).stdout.split()

    def main_window_id(windows):
        # The program may have other windows mapped (a dialog's leftovers): take the one of
        # the main window's size.
        for wid in windows:
            shape = subprocess.run(["xdotool", "getwindowgeometry", wid], capture_output=True,
                                   text=True).stdout
            if "702x452" in shape:
                return wid
        return windows[0]
    for attempt in range(5):
        windows = visible_windows()
        if not windows or program.poll() is not None:
            break
        wid = main_window_id(windows)
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False)
        if attempt == 0:
            xdotool("key", "--clearmodifiers", "alt+F4")
        else:
            # The key sometimes lands before the window manager has given the window the
            # keyboard; then the title bar's close, which the window manager carries out.
            subprocess.run(["wmctrl", "-i", "-c", wid], check=False)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and visible_windows() and program.poll() is None:
            time.sleep(0.1)
    if visible_windows() and program.poll() is None:
        wm = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                            text=True).stdout
        if "window id" not in wm:
            fail("the window manager is gone: nothing carries out a close request")
        fail(f"the window did not close (windows {visible_windows()})")
    try:
        status = program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the window closed but the program did not end")
    expect(status, 0, "exit status")
    # Nothing holds the scale's line any more: an exclusive lock is granted at once.
    line = os.open(scale.path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    fcntl.flock(line, fcntl.LOCK_EX | fcntl.LOCK_NB)
    os.close(line)


if __name__ == "__main__":
    main()
